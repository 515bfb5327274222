// The picture boxes' animations seen from outside: they play while shown and run no timer
// once hidden, so after a search and a check the program is as idle as before its first
// search.

#include "tests/win32/demo_session.h"
#include "win32/controls.h"

namespace orvane::test::win32 {
namespace {

// The frame a picture box's animation shows, -1 while none plays.
int playing_frame(HWND box) {
  return static_cast<int>(SendMessageW(box, orvane::win32::kPictureBoxFrame, 0, 0));
}

using AnimationTest = DemoTest;

TEST_F(AnimationTest, HiddenAnimationsStopPlaying) {
  service.set_search_reply(search_reply_of(2));
  ASSERT_TRUE(demo.start());
  ASSERT_TRUE(type_keyword(L"ab", L"ab"));
  press_enter();
  ASSERT_TRUE(wait_for_results(2));
  EXPECT_EQ(playing_frame(control(Control::MessagePicture)), -1)
      << "the hidden loading animation still plays after the search";

  click_check();
  ASSERT_TRUE(wait_until([&] { return !IsWindowEnabled(control(Control::CheckButton)); }));
  EXPECT_GE(playing_frame(control(Control::CheckPicture)), 0)
      << "the checking animation does not play while the check runs";
  ASSERT_TRUE(wait_until([&] { return IsWindowEnabled(control(Control::CheckButton)) != FALSE; },
                         Millis(30000)));
  Sleep(300);  // several of its frames' time
  EXPECT_FALSE(IsWindowVisible(control(Control::CheckPicture)));
  EXPECT_EQ(playing_frame(control(Control::CheckPicture)), -1)
      << "the hidden checking animation still plays after the check";
  EXPECT_EQ(playing_frame(control(Control::MessagePicture)), -1);
}

}  // namespace
}  // namespace orvane::test::win32
