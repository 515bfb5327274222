// The borderless window's own chrome: the buttons' tooltips, where a press drags the window,
// and the addresses the hyperlinks open.

#include "tests/win32/demo_session.h"

#include <commctrl.h>

#include <fstream>
#include <sstream>

namespace orvane::test::win32 {
namespace {

// The pointer parked on the window's surface, away from every control.
void park_pointer(const DemoProcess& demo) {
  POINT surface{MulDiv(450, demo.dpi(), 96), MulDiv(140, demo.dpi(), 96)};
  ClientToScreen(demo.window(), &surface);
  SetCursorPos(surface.x, surface.y);
}

// The pointer moved over the button a few pixels at a time, as a hand moves it: the first
// move registers the tip, the later ones reach the tooltip window.
void hover(HWND button) {
  RECT rect{};
  GetWindowRect(button, &rect);
  const int y = (rect.top + rect.bottom) / 2;
  for (int x = rect.left + 4; x <= (rect.left + rect.right) / 2; x += 2) {
    SetCursorPos(x, y);
    Sleep(15);
  }
}

// The program's tooltip window while it shows a tip.
HWND shown_tip(const DemoProcess& demo) {
  for (HWND tip : demo.tooltip_windows())
    if (IsWindowVisible(tip)) return tip;
  return nullptr;
}

struct Tip {
  Control button;
  const char* text;
};

class TooltipTest : public DemoTest, public ::testing::WithParamInterface<Tip> {};

// The real pointer over the button: the tip shows after the hover delay, centred below it.
TEST_P(TooltipTest, ShowsItsTextCentredBelowTheButton) {
  ASSERT_TRUE(demo.start());
  HWND button = control(GetParam().button);
  hover(button);
  HWND tip = nullptr;
  ASSERT_TRUE(wait_until([&] { return (tip = shown_tip(demo)) != nullptr; }))
      << "no tip showed with the pointer over the button; the program has "
      << demo.tooltip_windows().size() << " tooltip windows";
  EXPECT_EQ(window_text(tip), from_utf8(GetParam().text)) << to_utf8(window_text(tip));
  EXPECT_FALSE(style(tip) & TTS_BALLOON);
  EXPECT_TRUE(style(tip) & TTS_ALWAYSTIP) << "tips must show while the window is inactive";
  EXPECT_TRUE(style(tip) & TTS_NOPREFIX);
  RECT tip_rect{}, button_rect{};
  GetWindowRect(tip, &tip_rect);
  GetWindowRect(button, &button_rect);
  EXPECT_GE(tip_rect.top, button_rect.bottom) << "the tip is not below the button";
  EXPECT_NEAR((tip_rect.left + tip_rect.right) / 2, (button_rect.left + button_rect.right) / 2, 2)
      << "the tip is not centred on the button";
  park_pointer(demo);
}

INSTANTIATE_TEST_SUITE_P(Buttons, TooltipTest,
                         ::testing::Values(Tip{Control::MinimizeButton, "最小化"},
                                           Tip{Control::CloseButton, "关闭"}),
                         [](const auto& info) {
                           return info.param.button == Control::CloseButton ? "Close" : "Minimize";
                         });

TEST_F(TooltipTest, OneTooltipWindowServesBothButtonsAgainAndAgain) {
  ASSERT_TRUE(demo.start());
  for (const Tip& tip : {Tip{Control::MinimizeButton, "最小化"}, Tip{Control::CloseButton, "关闭"},
                         Tip{Control::MinimizeButton, "最小化"}}) {
    park_pointer(demo);
    ASSERT_TRUE(wait_until([&] { return shown_tip(demo) == nullptr; }));
    hover(control(tip.button));
    ASSERT_TRUE(wait_until([&] {
      HWND shown = shown_tip(demo);
      return shown && window_text(shown) == from_utf8(tip.text);
    })) << "no tip \""
        << tip.text << "\"";
  }
  EXPECT_EQ(demo.tooltip_windows().size(), 1u);
  park_pointer(demo);
}

// The height of a line of the tooltip's text (the status font, as a tip takes it) at `dpi`.
int tip_line_height(int dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  metrics.lfStatusFont.lfHeight = MulDiv(metrics.lfStatusFont.lfHeight, dpi, screen_dpi());
  HFONT font = CreateFontIndirectW(&metrics.lfStatusFont);
  HDC dc = GetDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, font);
  TEXTMETRICW text{};
  GetTextMetricsW(dc, &text);
  SelectObject(dc, previous);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  return text.tmHeight;
}

// Moved to a screen of twice the scale, the tip is written in a font twice as large, still
// centred below its button.
TEST_F(TooltipTest, FollowsTheWindowToAnotherScale) {
  ASSERT_TRUE(demo.start());
  const int start_dpi = demo.dpi();
  const auto tip_shown = [&](RECT& tip_rect) {
    park_pointer(demo);
    if (!wait_until([&] { return shown_tip(demo) == nullptr; })) return false;
    hover(control(Control::MinimizeButton));
    HWND tip = nullptr;
    if (!wait_until([&] { return (tip = shown_tip(demo)) != nullptr; })) return false;
    GetWindowRect(tip, &tip_rect);
    return true;
  };
  RECT before{}, after{};
  ASSERT_TRUE(tip_shown(before)) << "no tip at the start-up scale";
  const int dpi = start_dpi * 2;
  ASSERT_TRUE(demo.change_dpi(dpi));
  ASSERT_TRUE(tip_shown(after)) << "no tip at " << dpi << " dpi";
  EXPECT_NEAR(after.bottom - after.top - (before.bottom - before.top),
              tip_line_height(dpi) - tip_line_height(start_dpi), 2)
      << "the tip's text did not follow the scale";
  RECT button{};
  GetWindowRect(control(Control::MinimizeButton), &button);
  EXPECT_GE(after.top, button.bottom);
  EXPECT_NEAR((after.left + after.right) / 2, (button.left + button.right) / 2, 2);
  park_pointer(demo);
}

// Where a press moves the window: the system asks the window under the pointer, then, while
// the answer is "transparent", the window beneath it.
LRESULT hit_test(const DemoProcess& demo, POINT client) {
  HWND target = ChildWindowFromPointEx(demo.window(), client, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
  if (!target) target = demo.window();
  for (;;) {
    DWORD_PTR hit = HTNOWHERE;
    SendMessageTimeoutW(target, WM_NCHITTEST, 0, screen_point(demo.window(), client),
                        SMTO_ABORTIFHUNG, 5000, &hit);
    const auto result = static_cast<LRESULT>(static_cast<LONG_PTR>(hit));
    if (result != HTTRANSPARENT || target == demo.window()) return result;
    target = GetParent(target);
  }
}

struct Press {
  const char* name;
  std::optional<Control> on;  // the control's centre; none: `point` on the window's surface
  POINT point;
  bool moves;
};

class DragTest : public DemoTest, public ::testing::WithParamInterface<Press> {};

TEST_P(DragTest, PressMovesTheWindowOnlyWhereTheDesignSays) {
  ASSERT_TRUE(demo.start());
  const Press& press = GetParam();
  POINT logical = press.point;
  if (press.on) {
    const ControlDefinition& c = control_definition(*press.on);
    logical = {c.left + c.width / 2, c.top + c.height / 2};
  }
  const POINT client{MulDiv(logical.x, demo.dpi(), 96), MulDiv(logical.y, demo.dpi(), 96)};
  const LRESULT hit = hit_test(demo, client);
  EXPECT_EQ(hit == HTCAPTION, press.moves) << "hit-test result " << hit;
}

INSTANTIATE_TEST_SUITE_P(
    Presses, DragTest,
    ::testing::Values(Press{"Surface", std::nullopt, {450, 140}, true},
                      Press{"DisabledBanner", std::nullopt, {300, 40}, true},
                      Press{"OrderLabel", Control::OrderLabel, {}, true},
                      Press{"Announcement", std::nullopt, {600, 104}, true},
                      Press{"KeywordBox", Control::KeywordBox, {}, false},
                      Press{"SearchButton", Control::SearchButton, {}, false},
                      Press{"RadioButton", Control::OrderDefault, {}, false},
                      Press{"CheckButton", Control::CheckButton, {}, false},
                      Press{"Hyperlink", Control::WebVersionLink, {}, false},
                      Press{"MinimizeButton", Control::MinimizeButton, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Pointer input as the hardware gives it, for the system's move, which posted messages do not
// drive.
void send_mouse(DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  SendInput(1, &input, sizeof input);
}

struct Drag {
  const char* name;
  POINT logical;  // where the press lands, in the window's logical client coordinates
  bool moves;
};

class RealDragTest : public DemoTest, public ::testing::WithParamInterface<Drag> {
 public:
  // Presses at a logical point of the window and moves the pointer by (40, 24) in steps,
  // still held.
  void press_and_move(POINT logical) {
    POINT at{MulDiv(logical.x, demo.dpi(), 96), MulDiv(logical.y, demo.dpi(), 96)};
    ClientToScreen(demo.window(), &at);
    SetCursorPos(at.x, at.y);
    Sleep(50);
    send_mouse(MOUSEEVENTF_LEFTDOWN);
    for (int step = 1; step <= 8; ++step) {
      Sleep(30);
      SetCursorPos(at.x + 5 * step, at.y + 3 * step);
    }
  }
  // The same, and releases.
  void drag_from(POINT logical) {
    press_and_move(logical);
    Sleep(50);
    send_mouse(MOUSEEVENTF_LEFTUP);
  }
  ::testing::AssertionResult window_reaches(POINT place) {
    RECT now{};
    if (wait_until([&] {
          GetWindowRect(demo.window(), &now);
          return now.left == place.x && now.top == place.y;
        }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the window is at (" << now.left << ", " << now.top
                                         << "), not (" << place.x << ", " << place.y << ")";
  }
};

TEST_P(RealDragTest, PointerDragMovesTheWindowOnlyFromItsSurface) {
  ASSERT_TRUE(demo.start());
  RECT start{};
  GetWindowRect(demo.window(), &start);
  drag_from(GetParam().logical);
  if (GetParam().moves) {
    EXPECT_TRUE(window_reaches({start.left + 40, start.top + 24}));
  } else {
    // A drag on the surface after it: once that one has moved the window, the first drag's
    // input has been handled too, and the window is where the second alone put it.
    drag_from({450, 140});
    EXPECT_TRUE(window_reaches({start.left + 40, start.top + 24}));
  }
  park_pointer(demo);
}

// Closed while the system moves it, the pointer still held (another program, or the system
// ending the session, can close it then): the program still ends.
TEST_F(RealDragTest, ClosedWhileHeldByThePointerTheProgramEnds) {
  ASSERT_TRUE(demo.start());
  RECT start{};
  GetWindowRect(demo.window(), &start);
  press_and_move({450, 140});
  const bool moving = window_reaches({start.left + 40, start.top + 24});
  PostMessageW(demo.window(), WM_CLOSE, 0, 0);
  const bool ended = demo.wait_for_exit(std::chrono::seconds(10));
  send_mouse(MOUSEEVENTF_LEFTUP);
  park_pointer(demo);
  EXPECT_TRUE(moving) << "the system's move did not start";
  EXPECT_TRUE(ended) << "the program did not end within 10 s of WM_CLOSE";
}

INSTANTIATE_TEST_SUITE_P(Drags, RealDragTest,
                         ::testing::Values(Drag{"Surface", {450, 140}, true},
                                           Drag{"OrderLabel", {38, 142}, true},
                                           Drag{"RadioButton", {113, 142}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The addresses the links open, as the desktop's browser receives them: the test's
// BROWSER (tests/win32/record_browser.sh) notes each address it is started with.
struct Link {
  const char* name;
  Control link;
  const char* version;  // the service's version file: a newer one shows the upgrade link
  const char* path;
};

class LinkTest : public DemoTest, public ::testing::WithParamInterface<Link> {
 public:
  static std::string opened() {
    std::ifstream log(browser_log_path(), std::ios::binary);
    std::ostringstream text;
    text << log.rdbuf();
    return text.str();
  }
};

TEST_P(LinkTest, PressOpensTheAddressInTheBrowser) {
  std::ofstream(browser_log_path(), std::ios::trunc).close();
  service.set_version(GetParam().version);
  ASSERT_TRUE(demo.start());
  HWND link = control(GetParam().link);
  ASSERT_TRUE(IsWindowVisible(link));
  post_click(link, centre_of(link));
  const std::string address = service.base_url() + GetParam().path;
  EXPECT_TRUE(wait_until([&] { return opened().find(address + "\n") != std::string::npos; }))
      << "the browser was not started with " << address << "; it got: " << opened();
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkTest,
    ::testing::Values(Link{"WebVersion", Control::WebVersionLink, "1.0", "/?soft"},
                      Link{"Feedback", Control::FeedbackLink, "1.0", "/about/book.html"},
                      Link{"Upgrade", Control::UpgradeLink, "1.1", "/download/?ver"}),
    [](const auto& info) { return std::string(info.param.name); });

// A double-click on a row opens that row's share page (without the hyperlinks' fallback).
TEST_F(LinkTest, DoubleClickOnARowOpensItsSharePage) {
  std::ofstream(browser_log_path(), std::ios::trunc).close();
  service.set_search_reply(search_reply_of(3));
  ASSERT_TRUE(demo.start());
  ASSERT_TRUE(type_keyword(L"ab", L"ab"));
  press_enter();
  ASSERT_TRUE(wait_for_results(3));
  ASSERT_TRUE(demo.list().select(1));
  const RECT row = demo.list().row_rect(1);
  const POINT at{row.left + 20, (row.top + row.bottom) / 2};
  HWND list = control(Control::ResultsList);
  PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, client_point(at));
  PostMessageW(list, WM_LBUTTONUP, 0, client_point(at));
  PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, client_point(at));
  PostMessageW(list, WM_LBUTTONUP, 0, client_point(at));
  const std::string address = service.base_url() + "/go/s1";
  EXPECT_TRUE(wait_until([&] { return opened().find(address + "\n") != std::string::npos; }))
      << "the browser was not started with " << address << "; it got: " << opened();
}

}  // namespace
}  // namespace orvane::test::win32
