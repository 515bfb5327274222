// The share check seen from outside: the verdicts in the status column, the check button's
// captions while it runs, the pause between two shares, and closing the window meanwhile.

#include "tests/win32/demo_session.h"

namespace orvane::test::win32 {
namespace {

class ShareCheckTest : public DemoTest {
 public:
  // Searches for "ab" over `rows` records (ids s0, s1, ...) and waits for the rows.
  ::testing::AssertionResult list_rows(int rows) {
    service.set_search_reply(search_reply_of(rows));
    if (auto started = demo.start(); !started) return started;
    if (auto typed = type_keyword(L"ab", L"ab"); !typed) return typed;
    press_enter();
    return wait_for_results(rows);
  }

  bool check_running() const {
    return !IsWindowEnabled(control(Control::CheckButton)) &&
           IsWindowVisible(control(Control::CheckPicture));
  }
};

std::wstring progress(int n, int k) {
  return from_utf8("稍等一会，约" + std::to_string(n) + "个分享，当前：" + std::to_string(k));
}

TEST_F(ShareCheckTest, VerdictsCaptionsAndAPauseOfASecondBetweenShares) {
  service.set_share_page("s1", "<div class=\"SHARE_NOFOUND_DES\">gone</div>");
  service.set_share_page("s2", "<div class=\"module-error\">try later</div>");
  ASSERT_TRUE(list_rows(3));
  const std::wstring idle = from_utf8("马上一键检查所有分享是否失效？");
  const std::wstring summary = from_utf8("正常：1，失效：1，未知：1");
  ASSERT_EQ(text_of(Control::CheckButton), idle);

  click_check();
  // Every caption the button shows, in order, read as a screen reader would.
  std::vector<std::wstring> captions{text_of(Control::CheckButton)};
  bool seen_running = false;
  const bool ended = wait_until(
      [&] {
        seen_running = seen_running || check_running();
        const std::wstring caption = text_of(Control::CheckButton);
        if (caption != captions.back()) captions.push_back(caption);
        return caption == summary;
      },
      Millis(60000));
  std::string shown;
  for (const std::wstring& caption : captions) shown += "\n  " + to_utf8(caption);
  ASSERT_TRUE(ended) << "the check did not end with the summary; captions:" << shown;

  // The last progress caption is replaced by the summary at once, so it may go unseen.
  const std::vector<std::wstring> all{idle, progress(3, 1), progress(3, 2), progress(3, 3),
                                      summary};
  const std::vector<std::wstring> without_last{idle, progress(3, 1), progress(3, 2), summary};
  EXPECT_TRUE(captions == all || captions == without_last) << "captions:" << shown;
  EXPECT_TRUE(seen_running) << "the button was never disabled with the animation shown";
  EXPECT_TRUE(IsWindowEnabled(control(Control::CheckButton)));
  EXPECT_FALSE(IsWindowVisible(control(Control::CheckPicture)));

  std::vector<std::wstring> verdicts;
  for (int row = 0; row < 3; ++row) verdicts.push_back(demo.list().cell(row, 5));
  EXPECT_EQ(verdicts,
            (std::vector<std::wstring>{from_utf8("正常"), from_utf8("失效"), from_utf8("未知")}));

  EXPECT_EQ(service.share_targets(), (std::vector<std::string>{"/go/s0", "/go/s1", "/go/s2"}));
  // A lower bound only: the wait is a second; the timer and the server's reading of each
  // request may each be a few milliseconds off.
  const std::vector<Clock::time_point> times = service.share_times();
  ASSERT_EQ(times.size(), 3u);
  for (std::size_t i = 1; i < times.size(); ++i)
    EXPECT_GE(times[i] - times[i - 1], Millis(950)) << "between shares " << i - 1 << " and " << i;
}

enum class CloseBy { Message, CloseButton };

class CloseMidCheckTest : public ShareCheckTest, public ::testing::WithParamInterface<CloseBy> {};

TEST_P(CloseMidCheckTest, EndsTheProgram) {
  ASSERT_TRUE(list_rows(6));
  click_check();
  ASSERT_TRUE(wait_until([&] { return check_running() && service.share_times().size() >= 2; }));
  if (GetParam() == CloseBy::Message)
    PostMessageW(demo.window(), WM_CLOSE, 0, 0);
  else
    post_click(control(Control::CloseButton), centre_of(control(Control::CloseButton)));
  EXPECT_TRUE(demo.wait_for_exit(Millis(15000))) << "the program still runs after the close";
}

INSTANTIATE_TEST_SUITE_P(Closes, CloseMidCheckTest,
                         ::testing::Values(CloseBy::Message, CloseBy::CloseButton),
                         [](const auto& info) {
                           return info.param == CloseBy::Message ? "WmClose" : "CloseButton";
                         });

}  // namespace
}  // namespace orvane::test::win32
