// Starts the real orvane-demo.exe against a loopback stand-in for the service and looks at
// its window from another process, as a screen reader or a test driver finds it.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "behaviour/window_definition.h"
#include "common/codepage.h"
#include "tests/support/scripted_server.h"

namespace {

using namespace std::chrono_literals;
using orvane::Control;
using orvane::ControlDefinition;
using orvane::ControlKind;
namespace Reply = orvane::test::Reply;
using orvane::test::ScriptedServer;

constexpr auto kPatience = 30s;  // a cold Wine start is slow; this is no speed limit

std::wstring wide(std::string_view gbk) {
  const std::string units = orvane::ansi_to_wide(gbk, orvane::kCodePageGbk);
  std::wstring text(units.size() / 2 - 1, L'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<wchar_t>(static_cast<unsigned char>(units[2 * i]) |
                                   static_cast<unsigned char>(units[2 * i + 1]) << 8);
  }
  return text;
}

// Another process's window text, read the way that works for its edit boxes too.
std::wstring text_of(HWND window) {
  DWORD_PTR length = 0;
  SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length);
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                      SMTO_ABORTIFHUNG, 5000, &copied);
  text.resize(copied);
  return text;
}

struct Child {
  HWND handle = nullptr;
  std::wstring class_name;
  std::wstring text;
  RECT place{};  // in the main window's client area
  bool visible = false;
  bool enabled = false;
};

// The main window's own children, topmost first.
std::vector<Child> children_of(HWND main) {
  std::vector<HWND> handles;
  EnumChildWindows(
      main,
      [](HWND child, LPARAM found) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&handles));
  std::vector<Child> children;
  for (HWND handle : handles) {
    if (GetAncestor(handle, GA_PARENT) != main) continue;  // the list's header, for one
    Child child;
    child.handle = handle;
    wchar_t name[256] = {};
    GetClassNameW(handle, name, 256);
    child.class_name = name;
    child.text = text_of(handle);
    GetWindowRect(handle, &child.place);
    MapWindowPoints(HWND_DESKTOP, main, reinterpret_cast<POINT*>(&child.place), 2);
    const LONG_PTR style = GetWindowLongPtrW(handle, GWL_STYLE);
    child.visible = (style & WS_VISIBLE) != 0;
    child.enabled = (style & WS_DISABLED) == 0;
    children.push_back(child);
  }
  return children;
}

std::wstring expected_class(ControlKind kind) {
  switch (kind) {
    case ControlKind::PictureBox:
      return L"OrvanePictureBox";
    case ControlKind::HyperLink:
      return L"OrvaneLink";
    case ControlKind::PushButton:
    case ControlKind::RadioButton:
      return L"Button";
    case ControlKind::Label:
      return L"OrvaneLabel";
    case ControlKind::ReportList:
      return L"SysListView32";
    case ControlKind::PictureButton:
      return L"OrvanePictureButton";
    case ControlKind::EditBox:
      return L"Edit";
    case ControlKind::WebView:
      break;
  }
  return L"";
}

std::wstring expected_text(const ControlDefinition& def) {
  switch (def.id) {
    case Control::SearchButton:
      return L"搜索";
    case Control::MinimizeButton:
      return L"最小化";
    case Control::CloseButton:
      return L"关闭";
    case Control::Banner:
      return L"Vellix 横幅";
    // Named for screen readers by their window text, which they do not draw.
    case Control::MessagePicture:
      return L"搜索提示";
    case Control::CheckPicture:
      return L"检查进度";
    case Control::ResultsList:
      return L"搜索结果";
    case Control::Announcement:  // the service says 1.0 is current
      return L" 公告：当前版本为1.0，已是最新版本。绿色、稳定、快速！";
    default:
      return wide(def.caption.gbk());
  }
}

// orvane-demo.exe, started and always ended: by WM_CLOSE, else killed.
class Demo {
 public:
  Demo() {
    std::wstring command = L"\"Z:";
    for (const char* c = ORVANE_DEMO_EXE; *c != '\0'; ++c)
      command += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    command += L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    m_started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &m_process) != FALSE;
    if (m_started) CloseHandle(m_process.hThread);
  }
  ~Demo() {
    if (!m_started) return;
    if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) {
      if (HWND main = window()) PostMessageW(main, WM_CLOSE, 0, 0);
      if (WaitForSingleObject(m_process.hProcess, 10000) == WAIT_TIMEOUT)
        TerminateProcess(m_process.hProcess, 1);
    }
    CloseHandle(m_process.hProcess);
  }
  Demo(const Demo&) = delete;
  Demo& operator=(const Demo&) = delete;

  bool started() const { return m_started; }

  // The main window, once it has been shown; null before.
  HWND window() const {
    HWND found = FindWindowW(L"OrvaneMainWindow", nullptr);
    return found != nullptr && IsWindowVisible(found) ? found : nullptr;
  }

  HWND wait_for_window() const {
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < end) {
      if (HWND found = window()) return found;
      if (WaitForSingleObject(m_process.hProcess, 50) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
  }

  // The exit code, or -1 while it still runs after the patience.
  long wait_for_exit() const {
    if (WaitForSingleObject(m_process.hProcess, 30000) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(m_process.hProcess, &code);
    return static_cast<long>(code);
  }

 private:
  PROCESS_INFORMATION m_process{};
  bool m_started = false;
};

class DemoWindow : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(server.port(), 0) << "port " << ORVANE_DEMO_PORT
                                << " is taken: the demo knows no other";
    server.on("/version.txt", Reply::ok("1.0"));
    server.on("/tj.html", Reply::ok("<html><body>1.0</body></html>"));
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    ASSERT_EQ(dpi, 96) << "these places are for a screen at 100 %";
    ASSERT_TRUE(demo.started()) << "could not start " << ORVANE_DEMO_EXE;
    main = demo.wait_for_window();
    ASSERT_NE(main, nullptr)
        << "no window of class OrvaneMainWindow was shown (Wine needs an X display: "
           "./dev test --windows starts Xvfb)";
  }

  ScriptedServer server{ORVANE_DEMO_PORT};
  Demo demo;
  HWND main = nullptr;
};

TEST_F(DemoWindow, IsBorderlessCentredAndCaptioned) {
  EXPECT_EQ(text_of(main), L"Orvane V1.0 Vellix 127.0.0.1:" + std::to_wstring(ORVANE_DEMO_PORT));
  const LONG_PTR style = GetWindowLongPtrW(main, GWL_STYLE);
  EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU), 0) << std::hex << style;
  EXPECT_EQ(GetWindow(main, GW_OWNER), nullptr) << "an owned window has no task-bar button";
  RECT client{}, place{};
  GetClientRect(main, &client);
  GetWindowRect(main, &place);
  EXPECT_EQ(client.right, 850);
  EXPECT_EQ(client.bottom, 550);
  EXPECT_EQ(place.left, (GetSystemMetrics(SM_CXSCREEN) - 850) / 2);
  EXPECT_EQ(place.top, (GetSystemMetrics(SM_CYSCREEN) - 550) / 2);
  // A press on the surface moves the window as a title bar would.
  const POINT surface{place.left + 425, place.top + 300};
  EXPECT_EQ(SendMessageW(main, WM_NCHITTEST, 0, MAKELPARAM(surface.x, surface.y)), HTCAPTION);
}

TEST_F(DemoWindow, HasEveryControlInPlaceWithItsTextTopmostFirst) {
  std::vector<const ControlDefinition*> expected;
  for (const ControlDefinition& def : orvane::window_controls())
    if (def.kind != ControlKind::WebView) expected.push_back(&def);
  std::vector<Child> found = children_of(main);
  // A hidden label just above the keyword box names it for screen readers.
  const auto label = std::find_if(found.begin(), found.end(),
                                  [](const Child& child) { return child.class_name == L"Static"; });
  ASSERT_NE(label, found.end()) << "no label names the keyword box";
  EXPECT_EQ(label->text, L"搜索关键字");
  EXPECT_FALSE(label->visible);
  ASSERT_NE(label + 1, found.end());
  EXPECT_EQ((label + 1)->class_name, L"Edit") << "the label is not just above the keyword box";
  found.erase(label);
  ASSERT_EQ(found.size(), expected.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    const ControlDefinition& def = *expected[i];
    const Child& child = found[i];
    SCOPED_TRACE(orvane::gbk_to_utf8(def.name.gbk()));
    EXPECT_EQ(child.class_name, expected_class(def.kind));
    EXPECT_EQ(child.text, expected_text(def));
    EXPECT_EQ(child.place.left, def.left);
    EXPECT_EQ(child.place.top, def.top);
    EXPECT_EQ(child.place.right - child.place.left, def.width);
    EXPECT_EQ(child.place.bottom - child.place.top, def.height);
    // The created handler hid the list; with 1.0 current the upgrade link stays hidden.
    EXPECT_EQ(child.visible, def.visible && def.id != Control::ResultsList);
    EXPECT_EQ(child.enabled, def.enabled);
    // A press on a label or a picture box passes to the window beneath and moves it.
    RECT on_screen{};
    GetWindowRect(child.handle, &on_screen);
    const LPARAM centre =
        MAKELPARAM((on_screen.left + on_screen.right) / 2, (on_screen.top + on_screen.bottom) / 2);
    const bool passes_presses =
        def.kind == ControlKind::Label || def.kind == ControlKind::PictureBox;
    EXPECT_EQ(SendMessageW(child.handle, WM_NCHITTEST, 0, centre) == HTTRANSPARENT, passes_presses);
  }
  // The stats page is visited twice in the background, as the hidden web view would.
  EXPECT_TRUE(server.wait_for_requests(3, kPatience));
  int visits = 0;
  for (const auto& request : server.requests())
    if (request.path() == "/tj.html" && request.query() == "ver=1.0") ++visits;
  EXPECT_EQ(visits, 2);
}

TEST(DemoProgram, SaysWhatItIsInItsVersionResource) {
  std::wstring path = L"Z:";
  for (const char* c = ORVANE_DEMO_EXE; *c != '\0'; ++c)
    path += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
  DWORD ignored = 0;
  std::vector<char> info(GetFileVersionInfoSizeW(path.c_str(), &ignored));
  ASSERT_FALSE(info.empty()) << "no version resource";
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT size = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &size));
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);  // 1.0
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);           // .0.0
  wchar_t* product = nullptr;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\StringFileInfo\\080404B0\\ProductName",
                             reinterpret_cast<void**>(&product), &size));
  EXPECT_EQ(std::wstring(product), L"Orvane");
}

TEST_F(DemoWindow, CloseButtonEndsTheProcess) {
  HWND close = nullptr;
  for (const Child& child : children_of(main))
    if (child.text == L"关闭") close = child.handle;
  ASSERT_NE(close, nullptr);
  // A press and a release over the button: the click comes with the release.
  PostMessageW(close, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  PostMessageW(close, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(demo.wait_for_exit(), 0);
}

}  // namespace
