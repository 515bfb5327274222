// The Windows platform pieces under the window: the waits on the thread's queue, the icon,
// the pictures decoded through WIC from the exe's resources, and the picture box's frame
// timer, which runs only while the box can be seen.

#include <windows.h>
#include <objbase.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "behaviour/window_definition.h"
#include "common/responsive_wait.h"
#include "win32/controls.h"
#include "win32/assets.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Whole milliseconds on the steady clock since `start`, truncated by duration_cast, so a change of
// the wall clock cannot shorten or stretch a measured wait.
long long ms_since(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A message-only window that runs `on_message` for every WM_APP it is sent or posted.
class Receiver {
 public:
  // Registers the class and creates the window. Within one process a second RegisterClassW of the
  // same name fails, but CreateWindowW still finds the class the first Receiver registered, with
  // the same procedure.
  Receiver() {
    WNDCLASSW window_class{};
    // The lambda captures nothing, so it converts to a WNDPROC and reaches its Receiver through
    // GWLP_USERDATA. Messages that CreateWindowW sends arrive before the pointer is stored, so
    // `self` is still null for them and they go to DefWindowProcW.
    window_class.lpfnWndProc = [](HWND window, UINT message, WPARAM w, LPARAM l) -> LRESULT {
      auto* self = reinterpret_cast<Receiver*>(GetWindowLongPtrW(window, GWLP_USERDATA));
      if (message == WM_APP && self != nullptr) {
        ++self->handled;
        // The count is raised before `on_message` runs, so a wait nested inside the callback
        // already sees this message counted.
        if (self->on_message) self->on_message();
        return 0;
      }
      return DefWindowProcW(window, message, w, l);
    };
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"OrvaneTestReceiver";
    RegisterClassW(&window_class);
    // HWND_MESSAGE makes the window message-only: it is never shown, and messages posted to it,
    // from any thread, queue on the creating thread, the one the waits under test pump.
    window = CreateWindowW(L"OrvaneTestReceiver", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~Receiver() { DestroyWindow(window); }
  // No copies: the window's user data points at this object, so a copy would leave two owners of
  // one window.
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;

  HWND window = nullptr;
  // How many WM_APP messages the procedure has handled.
  int handled = 0;
  std::function<void()> on_message;
};

// `interval` and `unit` go to wait_responsive as they are; `at_least_ms` is the shortest time the
// wait may take, e.g. 30 × unit code 7 gives 210 ms.
struct WaitCase {
  const char* name;
  int interval;
  int unit;
  long long at_least_ms;
};

class WaitLength : public testing::TestWithParam<WaitCase> {};

TEST_P(WaitLength, LastsAtLeastTheInterval) {
  const WaitCase& c = GetParam();
  const auto start = Clock::now();
  EXPECT_TRUE(orvane::wait_responsive(c.interval, c.unit));
  const long long took = ms_since(start);
  // 10 ms of slack below for the timer's resolution; the 5000 ms bound above only catches a wait
  // that never ends. For "zero" and "negative" the lower bound is -10, so only the hang check
  // applies.
  EXPECT_GE(took, c.at_least_ms - 10);  // the timer's resolution
  EXPECT_LT(took, c.at_least_ms + 5000) << "hung";
}

INSTANTIATE_TEST_SUITE_P(Intervals, WaitLength,
                         testing::Values(WaitCase{"ms_unit_omitted", 300, 0, 300},
                                         WaitCase{"one_second", 1, 1, 1000},
                                         WaitCase{"unit_code_7_is_7_ms", 30, 7, 210},
                                         WaitCase{"zero", 0, 0, 0},
                                         WaitCase{"negative_is_at_once", -500, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// One message is queued before the wait and one arrives 100 ms into its 400 ms; both must be
// dispatched during the wait. The join comes before the count so that the second post has surely
// happened.
TEST(ResponsiveWait, HandlesMessagesThatArriveMeanwhile) {
  Receiver receiver;
  PostMessageW(receiver.window, WM_APP, 0, 0);
  std::thread later([window = receiver.window] {
    std::this_thread::sleep_for(100ms);
    PostMessageW(window, WM_APP, 0, 0);
  });
  EXPECT_TRUE(orvane::wait_responsive(400, 0));
  later.join();
  EXPECT_EQ(receiver.handled, 2);
}

// The handler starts a 600 ms wait inside the outer 100 ms one. The outer wait must return right
// after the nested one ends, within 2000 ms, and must not run its interval again; 590 leaves 10 ms
// for the timer.
TEST(ResponsiveWait, NestedWaitEndsFirstAndTheOuterOneThenReturns) {
  Receiver receiver;
  long long nested_ended_at = -1;
  const auto start = Clock::now();
  receiver.on_message = [&] {
    orvane::wait_responsive(600, 0);
    nested_ended_at = ms_since(start);
  };
  PostMessageW(receiver.window, WM_APP, 0, 0);
  EXPECT_TRUE(orvane::wait_responsive(100, 0));
  const long long outer_ended_at = ms_since(start);
  ASSERT_GE(nested_ended_at, 590);
  EXPECT_GE(outer_ended_at, nested_ended_at);
  EXPECT_LT(outer_ended_at, nested_ended_at + 2000) << "the outer wait waited again";
}

// The quit posted before the wait must survive both the wait and process_pending_events, so
// PeekMessageW still finds WM_QUIT with exit code 7.
TEST(ResponsiveWait, LeavesAQuitMessageForTheMainLoop) {
  PostQuitMessage(7);
  EXPECT_TRUE(orvane::wait_responsive(50, 0));
  orvane::process_pending_events();
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(message.wParam, 7u);
}

// Ends every wait of the process for good: ctest runs each case in a process of its own.
TEST(ResponsiveWait, EndsWithFalseOnceTheWindowIsGone) {
  Receiver receiver;
  // quit_all_waits is called from a message handled inside the running wait, about 100 ms in; the
  // 20000 ms wait must then end with false, well under 15000 ms.
  receiver.on_message = [] { orvane::quit_all_waits(); };
  std::thread later([window = receiver.window] {
    std::this_thread::sleep_for(100ms);
    PostMessageW(window, WM_APP, 0, 0);
  });
  const auto start = Clock::now();
  EXPECT_FALSE(orvane::wait_responsive(20000, 0));
  later.join();
  EXPECT_LT(ms_since(start), 15000) << "the wait ran its whole interval";
  // Every later wait and pause returns at once.
  EXPECT_FALSE(orvane::wait_responsive(20000, 0));
  // pump_events_for also returns at once after the quit, far short of its 20000 ms.
  const auto pause = Clock::now();
  orvane::pump_events_for(20000);
  EXPECT_LT(ms_since(pause), 15000);
}

TEST(BusyPause, LastsItsTimeAndHandlesMessages) {
  Receiver receiver;
  PostMessageW(receiver.window, WM_APP, 0, 0);
  // Timed after the post, so the 50 ms pause must both handle the queued message and last its full
  // time.
  const auto start = Clock::now();
  orvane::pump_events_for(50);
  EXPECT_GE(ms_since(start), 50);
  EXPECT_EQ(receiver.handled, 1);
  const auto none = Clock::now();
  // A zero pause returns at once; 1000 ms is only a generous bound.
  orvane::pump_events_for(0);
  EXPECT_LT(ms_since(none), 1000);
}

// ---- pictures

class Pictures : public testing::Test {
 protected:
  // WIC decoding needs COM on this thread; it is initialised as a single-threaded apartment and
  // released in TearDown.
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  }
  void TearDown() override { CoUninitialize(); }
};

// The colour (0xRRGGBB) of one pixel of a frame.
std::uint32_t pixel(HBITMAP bitmap, int x, int y) {
  // The bitmap is selected into a memory DC for GetPixel and the previous object is put back
  // before DeleteDC. GetPixel's COLORREF is 0x00BBGGRR, repacked as 0xRRGGBB: pure red, COLORREF
  // 0x0000FF, becomes 0xFF0000.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  const COLORREF color = GetPixel(dc, x, y);
  SelectObject(dc, previous);
  DeleteDC(dc);
  return static_cast<std::uint32_t>(GetRValue(color)) << 16 | GetGValue(color) << 8 |
         GetBValue(color);
}

struct PictureCase {
  const char* name;
  const char* file;  // in assets/
  // Width and height at 100 %, in logical pixels.
  int width;
  int height;
  std::size_t frames;
  int delay_ms;  // of every frame; 0 for a still picture
};

class PictureDecoding : public Pictures, public testing::WithParamInterface<PictureCase> {};

// The scale asked for picks the file, whatever the screen's: the @2x one from 150 %, the
// same size on the screen.
TEST_P(PictureDecoding, HasItsSizeFramesAndDelaysAtEveryScale) {
  const PictureCase& c = GetParam();
  // Density 1 at 96 and 120 dpi, 2 at 144 and 192. At 144 dpi the background's bitmap is 1700 ×
  // 1100 while device_width(144) is MulDiv(850, 144, 96) = 1275.
  for (const auto& [dpi, density] :
       {std::pair{96, 1}, std::pair{120, 1}, std::pair{144, 2}, std::pair{192, 2}}) {
    SCOPED_TRACE(testing::Message() << dpi << " dpi");
    const auto picture = orvane::win32::load_picture(c.file, dpi);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->density, density);
    EXPECT_EQ(picture->width, c.width * density);
    EXPECT_EQ(picture->height, c.height * density);
    EXPECT_EQ(picture->device_width(dpi), MulDiv(c.width, dpi, 96));
    ASSERT_EQ(picture->frames.size(), c.frames);
    for (const auto& frame : picture->frames) {
      EXPECT_NE(frame.bitmap, nullptr);
      // Delays are checked only for animations; a still picture's frame delay is left unchecked.
      if (c.frames > 1) {
        EXPECT_EQ(frame.delay_ms, c.delay_ms);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Assets, PictureDecoding,
    testing::Values(PictureCase{"background", "background.jpg", 850, 550, 1, 0},
                    PictureCase{"banner", "banner.jpg", 850, 80, 1, 0},
                    PictureCase{"close", "close.jpg", 35, 24, 1, 0},
                    PictureCase{"nothing_found", "nothing_found.jpg", 500, 150, 1, 0},
                    PictureCase{"loading", "loading.gif", 146, 95, 15, 70},
                    PictureCase{"checking", "checking.gif", 24, 24, 12, 70}),
    [](const auto& info) { return std::string(info.param.name); });

// Every file the window definition names is in the exe, plain and "@2x".
TEST_F(Pictures, EveryFileOfTheDefinitionIsInTheExe) {
  // Gathers the background, each control's normal, hover and pressed files where one is named, and
  // the four status pictures. Each must load at 96 dpi and at 192, where the @2x file is taken; a
  // file named twice is simply loaded twice.
  std::vector<std::string_view> files = {orvane::main_window_definition().background_picture};
  for (const orvane::ControlDefinition& def : orvane::window_controls())
    for (std::string_view file : {def.pictures.normal, def.pictures.hover, def.pictures.pressed})
      if (!file.empty()) files.push_back(file);
  for (orvane::Picture picture : {orvane::Picture::ConnectionProblem, orvane::Picture::NothingFound,
                                  orvane::Picture::Loading, orvane::Picture::Checking})
    files.push_back(orvane::picture_file(picture));
  for (std::string_view file : files) {
    for (int dpi : {96, 192})
      EXPECT_NE(orvane::win32::load_picture(file, dpi), nullptr) << file << " at " << dpi << " dpi";
  }
}

TEST_F(Pictures, AnimationFramesAreComposedOnWhite) {
  for (const char* file : {"loading.gif", "checking.gif"}) {
    const auto picture = orvane::win32::load_picture(file, 96);
    ASSERT_NE(picture, nullptr);
    for (const auto& frame : picture->frames) {
      // The corners are transparent in the file.
      EXPECT_EQ(pixel(frame.bitmap, 0, 0), 0xFFFFFFu);
      EXPECT_EQ(pixel(frame.bitmap, picture->width - 1, picture->height - 1), 0xFFFFFFu);
    }
    // And one frame is not the next: the animation moves.
    int differing = 0;
    // Every second pixel on both axes, a quarter of the picture, is compared between frames 0 and
    // 1; one difference is enough.
    for (int y = 0; y < picture->height; y += 2)
      for (int x = 0; x < picture->width; x += 2)
        if (pixel(picture->frames[0].bitmap, x, y) != pixel(picture->frames[1].bitmap, x, y))
          ++differing;
    EXPECT_GT(differing, 0);
  }
}

// A shown popup holding one picture box, and an animation of 15 frames of 70 ms for it.
class PictureBoxTimer : public testing::Test {
 protected:
  // Registers the program's control classes, then creates a visible 300 × 200 popup whose class
  // only runs DefWindowProcW. The box is its child, given a default PictureBoxSetup as its
  // creation parameter.
  void SetUp() override {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    orvane::win32::register_control_classes(instance);
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = instance;
    window_class.lpszClassName = L"OrvaneTestBoxParent";
    RegisterClassW(&window_class);
    parent = CreateWindowW(L"OrvaneTestBoxParent", L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200,
                           nullptr, nullptr, instance, nullptr);
    orvane::win32::PictureBoxSetup setup;
    box = CreateWindowW(orvane::win32::kPictureBoxClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 146, 95,
                        parent, nullptr, instance, &setup);
    ASSERT_NE(box, nullptr);
    // Made in code rather than decoded, so the timer cases do not depend on the asset files.
    loading = made_picture(15);
  }

  // A picture of `frames` frames of 70 ms each, 146 x 95 like the loading animation.
  static std::shared_ptr<const orvane::win32::DecodedPicture> made_picture(int frames) {
    auto picture = std::make_shared<orvane::win32::DecodedPicture>();
    picture->width = 146;
    picture->height = 95;
    for (int i = 0; i < frames; ++i)
      picture->frames.push_back({CreateBitmap(146, 95, 1, 32, nullptr), frames > 1 ? 70 : 0});
    return picture;
  }
  void TearDown() override { DestroyWindow(parent); }

  // The frame the box's animation shows, -1 while none plays.
  int frame() const {
    // The box answers its frame message with the frame shown, or -1 while no animation plays.
    return static_cast<int>(SendMessageW(box, orvane::win32::kPictureBoxFrame, 0, 0));
  }
  // Handles the thread's messages for `ms`; the frame timer's ticks meanwhile.
  int ticks_within(int ms) const {
    int ticks = 0;
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      // Waking on input or after 10 ms keeps the loop from spinning. Each WM_TIMER for the box is
      // counted before it is dispatched, so the box's own handler still advances the frame.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_TIMER && message.hwnd == box) ++ticks;
        DispatchMessageW(&message);
      }
    }
    return ticks;
  }
  // SW_SHOWNA shows the box without activating anything.
  void show(bool shown) const { ShowWindow(box, shown ? SW_SHOWNA : SW_HIDE); }

  HWND parent = nullptr;
  HWND box = nullptr;
  std::shared_ptr<const orvane::win32::DecodedPicture> loading;
};

TEST_F(PictureBoxTimer, AnAnimationPlaysOnlyWhileTheBoxIsShown) {
  orvane::win32::set_box_picture(box, loading);
  EXPECT_EQ(frame(), 0);
  EXPECT_GT(ticks_within(400), 0) << "the shown animation does not play";
  EXPECT_GE(frame(), 0);

  show(false);
  // Read right after ShowWindow, with no messages pumped in between, so the box must stop its
  // animation as it is hidden.
  EXPECT_EQ(frame(), -1);
  EXPECT_EQ(ticks_within(400), 0) << "the hidden box kept its frame timer";

  // Shown again, from its first frame.
  show(true);
  EXPECT_EQ(frame(), 0);
  EXPECT_GT(ticks_within(400), 0) << "the animation did not resume once shown";
}

TEST_F(PictureBoxTimer, APictureSetWhileHiddenPlaysFromItsFirstFrameOnceShown) {
  show(false);
  orvane::win32::set_box_picture(box, loading);
  EXPECT_EQ(frame(), -1);
  EXPECT_EQ(ticks_within(300), 0);
  show(true);
  EXPECT_EQ(frame(), 0);
  EXPECT_GT(ticks_within(400), 0);
}

// Each case first sets an animation, then replaces it with a still picture or with none; either
// replacement must leave no timer running.
TEST_F(PictureBoxTimer, AStillPictureOrNoneRunsNoTimer) {
  orvane::win32::set_box_picture(box, loading);
  orvane::win32::set_box_picture(box, made_picture(1));
  EXPECT_EQ(frame(), -1);
  EXPECT_EQ(ticks_within(300), 0);
  orvane::win32::set_box_picture(box, loading);
  orvane::win32::set_box_picture(box, nullptr);
  EXPECT_EQ(frame(), -1);
  EXPECT_EQ(ticks_within(300), 0);
}

TEST_F(PictureBoxTimer, AMinimisedWindowStopsTheAnimationUntilItIsRestored) {
  orvane::win32::set_box_picture(box, loading);
  ShowWindow(parent, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(parent));
  // The tick that finds the window minimised is the last.
  EXPECT_LE(ticks_within(400), 1);
  EXPECT_EQ(ticks_within(400), 0) << "the minimised window's animation kept its timer";
  EXPECT_EQ(frame(), -1);
  ShowWindow(parent, SW_RESTORE);
  // Paints the restored window at once, before the ticks are counted.
  UpdateWindow(parent);
  EXPECT_GT(ticks_within(400), 0) << "the restored window's animation did not go on";
}

}  // namespace

namespace {

class Icon : public testing::TestWithParam<int> {};

TEST_P(Icon, HasAnImageOfTheSize) {
  const int size = GetParam();
  // Resource 1 is asked for at size × size, with no flags.
  HICON icon = static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0));
  ASSERT_NE(icon, nullptr) << GetLastError();
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAP bitmap{};
  GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
  EXPECT_EQ(bitmap.bmWidth, size);
  EXPECT_EQ(bitmap.bmHeight, size);
  // GetIconInfo hands back its own colour and mask bitmaps, which the caller deletes along with
  // the icon.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DestroyIcon(icon);
}

// Each icon size in pixels, square.
INSTANTIATE_TEST_SUITE_P(Sizes, Icon, testing::Values(16, 32, 48, 64, 256));

}  // namespace
