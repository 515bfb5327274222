// Every message the program shows: a box of its own title and text, with no owner and modal
// for the whole task (the window is disabled while it shows), an OK button only and no
// icon, closed by pressing its button.

#include <functional>

#include "common/codepage.h"
#include "tests/support/search_cases.h"
#include "tests/win32/demo_session.h"

namespace orvane::test::win32 {
namespace {

struct MessageCase {
  const char* name;
  std::function<void(DemoTest&)> bring_up;
  const char* text;
};

// Rows from one search, then a second search that stops before its end (the reply "empty"):
// the list keeps its rows and the search counts as unfinished.
void leave_a_search_unfinished(DemoTest& t) {
  t.service.set_search_reply(search_reply_of(2));
  ASSERT_TRUE(t.type_keyword(L"ab", L"ab"));
  t.press_enter();
  ASSERT_TRUE(t.wait_for_results(2));
  t.service.set_search_reply("empty");
  t.press_enter();
  ASSERT_TRUE(wait_until([&] {
    return t.service.search_targets().size() == 2 &&
           IsWindowVisible(t.control(Control::MessagePicture));
  })) << "the second search did not show the nothing-found picture";
}

void start_a_check(DemoTest& t) {
  t.service.set_search_reply(search_reply_of(3));
  ASSERT_TRUE(t.type_keyword(L"ab", L"ab"));
  t.press_enter();
  ASSERT_TRUE(t.wait_for_results(3));
  t.click_check();
  ASSERT_TRUE(wait_until([&] { return !IsWindowEnabled(t.control(Control::CheckButton)); }));
}

void search_for(DemoTest& t, std::wstring_view keyword) {
  ASSERT_TRUE(t.type_keyword(keyword, keyword));
  t.press_enter();
}

// A keyword of the search's table of refusals, typed into the box.
MessageCase typed_refusal(const char* name, const char* row) {
  const RefusedKeyword& refused = refused_keyword(row);
  return {name, [&refused](DemoTest& t) { search_for(t, from_utf8(gbk_to_utf8(refused.keyword))); },
          refused.message};
}

const MessageCase kCases[] = {
    {"PlaceholderAsKeyword", [](DemoTest& t) { t.press_enter(); }, "搜索关键字不能为空"},
    typed_refusal("KeywordTooShort", "one_letter"),
    typed_refusal("KeywordTooLong", "51_letters"),
    {"KeywordRefusedByTheService",
     [](DemoTest& t) {
       t.service.set_search_reply(
           "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>no</body></html>");
       search_for(t, L"ab");
     },
     "你搜索的关键字太短或太长了吧？"},
    {"CheckWithoutRows", [](DemoTest& t) { t.click_check(); },
     "暂时未找到分享，请先输入关键字进行搜索。"},
    {"CheckWhileASearchIsUnfinished",
     [](DemoTest& t) {
       leave_a_search_unfinished(t);
       t.click_check();
     },
     "正在搜索中...稍等一会再检查！"},
    {"SearchWhileChecking",
     [](DemoTest& t) {
       start_a_check(t);
       t.press_enter();
     },
     "检查分享中，请稍等一会再搜索。"},
};

class MessageBoxTest : public DemoTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(MessageBoxTest, TaskModalWithTitleTextAndOneButton) {
  ASSERT_TRUE(demo.start());
  GetParam().bring_up(*this);
  if (HasFatalFailure()) return;
  const std::optional<MessageBoxSeen> seen = wait_for_message_box();
  ASSERT_TRUE(seen) << "no message box appeared";
  EXPECT_EQ(seen->title, from_utf8("Vellix提示：")) << to_utf8(seen->title);
  EXPECT_EQ(seen->text, from_utf8(GetParam().text)) << to_utf8(seen->text);
  EXPECT_EQ(seen->owner, nullptr) << "owned by " << to_utf8(class_name(seen->owner)) << " \""
                                  << to_utf8(window_text(seen->owner)) << "\""
                                  << (seen->owner == demo.window() ? ", the main window" : "");
  EXPECT_FALSE(seen->main_window_enabled) << "the window stays enabled: the box is not task-modal";
  EXPECT_EQ(seen->buttons.size(), 1u);
  EXPECT_FALSE(seen->has_icon);
  EXPECT_EQ(demo.message_boxes().size(), 1u);
  EXPECT_TRUE(close_message_box(*seen));
}

INSTANTIATE_TEST_SUITE_P(Messages, MessageBoxTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::test::win32
