// Typing, the two ways to search, and what the list shows afterwards, driven by posted
// keyboard and mouse messages as the keyboard and the pointer deliver them.

#include "tests/win32/demo_session.h"

#include <commctrl.h>

namespace orvane::test::win32 {
namespace {

using KeywordBoxTest = DemoTest;

TEST_F(KeywordBoxTest, PressClearsThePlaceholderAndLettersArriveInLowerCase) {
  ASSERT_TRUE(demo.start());
  EXPECT_EQ(text_of(Control::KeywordBox), from_utf8("请输入关键字"));
  EXPECT_TRUE(type_keyword(from_utf8("AB中文x1"), from_utf8("ab中文x1")));
  // A second press leaves a keyword that is not the placeholder alone (the press past the
  // short text puts the caret at its end).
  post_click(control(Control::KeywordBox), centre_of(control(Control::KeywordBox)));
  PostMessageW(control(Control::KeywordBox), WM_CHAR, L'Z', 1);
  const std::wstring expected = from_utf8("ab中文x1z");
  EXPECT_TRUE(wait_until([&] { return text_of(Control::KeywordBox) == expected; }))
      << to_utf8(text_of(Control::KeywordBox));
}

// Enter in the box, with Alt too (a system key); a press and release of the pointer on the
// search button; BM_CLICK, the message with which assistive tools and robots press a button.
enum class Trigger { Enter, AltEnter, ButtonPress, ButtonMessage };

struct SearchStart {
  const char* name;
  Trigger trigger;
  std::optional<Control> order;  // the radio button pressed first
  const char* target;
};

class SearchStartTest : public DemoTest, public ::testing::WithParamInterface<SearchStart> {};

TEST_P(SearchStartTest, SendsOneRequestForTheTypedKeyword) {
  service.set_search_reply(search_reply_of(3));
  ASSERT_TRUE(demo.start());
  if (GetParam().order) {
    HWND radio = control(*GetParam().order);
    PostMessageW(radio, BM_CLICK, 0, 0);
    ASSERT_TRUE(wait_until([&] {
      DWORD_PTR checked = 0;
      SendMessageTimeoutW(radio, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &checked);
      return checked == BST_CHECKED;
    }));
  }
  ASSERT_TRUE(type_keyword(L"Ab", L"ab"));
  HWND button = control(Control::SearchButton);
  switch (GetParam().trigger) {
    case Trigger::Enter:
      press_enter();
      break;
    case Trigger::AltEnter:
      post_alt_key(control(Control::KeywordBox), VK_RETURN);
      break;
    case Trigger::ButtonPress:
      post_click(button, centre_of(button));
      break;
    case Trigger::ButtonMessage:
      PostMessageW(button, BM_CLICK, 0, 0);
      break;
  }
  ASSERT_TRUE(wait_for_results(3));
  EXPECT_EQ(service.search_targets(), std::vector<std::string>{GetParam().target});
  EXPECT_EQ(text_of(Control::KeywordBox), L"ab") << "the search changed the keyword box";
}

INSTANTIATE_TEST_SUITE_P(
    Searches, SearchStartTest,
    ::testing::Values(SearchStart{"Enter", Trigger::Enter, std::nullopt, "/s/?kw=%61%62"},
                      SearchStart{"ButtonPressByViews", Trigger::ButtonPress, Control::OrderByViews,
                                  "/s/?kw=%61%62&order=2"},
                      SearchStart{"ButtonMessage", Trigger::ButtonMessage, std::nullopt,
                                  "/s/?kw=%61%62"},
                      SearchStart{"EnterByUpdateTime", Trigger::Enter, Control::OrderByTime,
                                  "/s/?kw=%61%62&order=1"},
                      SearchStart{"AltEnter", Trigger::AltEnter, std::nullopt, "/s/?kw=%61%62"}),
    [](const auto& info) { return std::string(info.param.name); });

// Alt+Enter searches from the keyword box only, and the system's own Alt keys still reach the
// system there: Alt+F4 closes the window.
TEST_F(KeywordBoxTest, AltEnterElsewhereSearchesNothingAndAltF4StillCloses) {
  service.set_search_reply(search_reply_of(2));
  ASSERT_TRUE(demo.start());
  ASSERT_TRUE(type_keyword(L"ab", L"ab"));
  for (Control elsewhere : {Control::CheckButton, Control::OrderDefault})
    post_alt_key(control(elsewhere), VK_RETURN);
  // Handled in order: once the box's own Alt+Enter has searched, the others have been seen.
  post_alt_key(control(Control::KeywordBox), VK_RETURN);
  ASSERT_TRUE(wait_for_results(2));
  EXPECT_EQ(service.search_targets().size(), 1u);
  post_alt_key(control(Control::KeywordBox), VK_F4);
  EXPECT_TRUE(demo.wait_for_exit(Millis(15000))) << "Alt+F4 in the keyword box did not close";
}

using ResultsTest = DemoTest;

TEST_F(ResultsTest, RowsHoldTheRecordsInOrderWithAnEmptyStatus) {
  service.set_search_reply(search_reply({
      {"\\u4e2d\\u6587\\u8d44\\u6599", "rar", "12M", "34", "5", "AbC1"},
      {"plain", "zip", "1G", "", "", "x_2"},
  }));
  ASSERT_TRUE(demo.start());
  ASSERT_TRUE(type_keyword(L"zl", L"zl"));
  press_enter();
  ASSERT_TRUE(wait_for_results(2));
  using Row = std::vector<std::wstring>;
  const std::vector<Row> expected{
      {L"rar", from_utf8("中文资料"), L"12M", from_utf8("34次"), from_utf8("5次"), L"", L"AbC1"},
      {L"zip", L"plain", L"1G", from_utf8("次"), from_utf8("次"), L"", L"x_2"},
  };
  EXPECT_EQ(demo.list().rows(7), expected);
  EXPECT_FALSE(IsWindowVisible(control(Control::MessagePicture)));
  EXPECT_TRUE(IsWindowEnabled(control(Control::CheckButton)));
}

// The status column narrows when 18 rows or more make the list scroll.
class StatusColumnTest : public DemoTest,
                         public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(StatusColumnTest, WidthFollowsTheNumberOfRecords) {
  const auto [records, width] = GetParam();
  service.set_search_reply(search_reply_of(records));
  ASSERT_TRUE(demo.start());
  ASSERT_TRUE(type_keyword(L"ab", L"ab"));
  press_enter();
  ASSERT_TRUE(wait_for_results(records));
  EXPECT_EQ(demo.list().column_width(5), MulDiv(width, demo.dpi(), 96));
  EXPECT_EQ(demo.list().column_width(1), MulDiv(450, demo.dpi(), 96));
}

INSTANTIATE_TEST_SUITE_P(Widths, StatusColumnTest,
                         ::testing::Values(std::pair{17, 81}, std::pair{18, 63}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "Records";
                         });

}  // namespace
}  // namespace orvane::test::win32
