// The results list's keys and context menu seen from outside: Enter, Ctrl+C, the menu's
// items and states, the clipboard read back, a file written through the save dialog, and
// stopping a check.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/win32/demo_session.h"

namespace orvane::test::win32 {
namespace {

std::wstring clipboard_text() {
  std::wstring text;
  for (int attempt = 0; attempt < 50 && !OpenClipboard(nullptr); ++attempt) Sleep(20);
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* units = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = units;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void set_clipboard_text(const std::wstring& text) {
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  std::memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(memory);
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
}

std::string file_bytes(const std::wstring& path) {
  std::ifstream file(std::filesystem::path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

class ListCommandsTest : public DemoTest {
 public:
  HWND list() const { return control(Control::ResultsList); }

  // The program's visible window of `window_class` (and `title`, when given).
  HWND find_window(const wchar_t* window_class, const std::wstring& title = {}) const {
    for (HWND window : top_level_windows(demo.id()))
      if (IsWindowVisible(window) && class_name(window) == window_class &&
          (title.empty() || window_text(window) == title))
        return window;
    return nullptr;
  }

  // Opens the context menu from the keyboard (as Shift+F10 and the Menu key do) and waits
  // for it.
  HWND open_menu() {
    PostMessageW(list(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list()), -1);
    HWND popup = nullptr;
    wait_until([&] { return (popup = find_window(L"#32768")) != nullptr; });
    return popup;
  }

  // Whether each item of the open menu is drawn as one that can be chosen, top down. Wine
  // keeps a menu's items from other processes, so they are read off the screen: an item
  // is a band of text rows, drawn black when enabled and grey when not.
  std::vector<bool> drawn_enabled(HWND popup) const {
    RECT area;
    GetWindowRect(popup, &area);
    const Pixels p = capture(area);
    auto lightness = [](std::uint32_t c) {
      return int(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3;
    };
    const int ground = lightness(p.at(4, p.height / 2));
    std::vector<bool> enabled;
    int darkest = 255;
    bool in_band = false;
    for (int y = 3; y < p.height - 3; ++y) {
      int row_darkest = 255;
      for (int x = 3; x < p.width - 3; ++x)
        row_darkest = std::min(row_darkest, lightness(p.at(x, y)));
      const bool text = row_darkest < ground - 60;
      if (text) darkest = std::min(darkest, row_darkest);
      if (in_band && !text) enabled.push_back(darkest < 60);
      if (!text) darkest = 255;
      in_band = text;
    }
    return enabled;
  }

  // The menu's items as drawn, once all five are on the screen, nothing lies over the menu,
  // and two readings 100 ms apart agree (other tests' windows share the screen).
  std::vector<bool> drawn_menu(HWND popup) const {
    std::vector<bool> drawn;
    wait_until(
        [&] {
          RECT area;
          GetWindowRect(popup, &area);
          const POINT middle{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
          if (WindowFromPoint(middle) != popup) return false;
          drawn = drawn_enabled(popup);
          if (drawn.size() != 5) return false;
          Sleep(100);
          return drawn_enabled(popup) == drawn;
        },
        Millis(5000));
    return drawn;
  }

  // Chooses the `index`th item (from 0) by the keyboard, as a user does.
  bool choose(HWND popup, int index) {
    for (int i = 0; i <= index; ++i) post_key(popup, VK_DOWN);
    post_key(popup, VK_RETURN);
    return wait_until([&] { return find_window(L"#32768") == nullptr; }, Millis(5000));
  }
};

TEST_F(ListCommandsTest, EnterAndKeypadEnterOpenTheSelectedShare) {
  ASSERT_TRUE(list_rows(3));
  std::ofstream(browser_log_path(), std::ios::trunc).close();
  auto opened = [] {
    std::ifstream log(browser_log_path(), std::ios::binary);
    std::ostringstream text;
    text << log.rdbuf();
    return text.str();
  };
  ASSERT_TRUE(demo.list().select(1));
  post_key(list(), VK_RETURN);
  const std::string address = service.base_url() + "/go/s1";
  EXPECT_TRUE(wait_until([&] { return opened() == address + "\n"; })) << opened();
  // The keypad's Enter: the same key with the extended bit.
  ASSERT_TRUE(demo.list().select(2));
  const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(VK_RETURN, MAPVK_VK_TO_VSC)) << 16;
  PostMessageW(list(), WM_KEYDOWN, VK_RETURN, scan | 1 | (LPARAM{1} << 24));
  PostMessageW(list(), WM_KEYUP, VK_RETURN, scan | 1 | (LPARAM{1} << 24) | (LPARAM{3} << 30));
  EXPECT_TRUE(wait_until([&] {
    return opened() == address + "\n" + service.base_url() + "/go/s2\n";
  })) << opened();
}

TEST_F(ListCommandsTest, CtrlCCopiesTheSelectedLinkAndTheClipboardReadsBack) {
  ASSERT_TRUE(list_rows(3));
  set_clipboard_text(L"before");
  PostMessageW(list(), WM_CHAR, 3, 1);  // no selection: nothing copied
  ASSERT_TRUE(demo.list().select(2));
  PostMessageW(list(), WM_CHAR, 3, 1);
  const std::wstring address = web("/go/s2");
  EXPECT_TRUE(wait_until([&] { return clipboard_text() == address; })) << to_utf8(clipboard_text());
}

TEST_F(ListCommandsTest, MenuItemsAndStates) {
  ASSERT_TRUE(list_rows(2));
  HWND popup = open_menu();
  ASSERT_NE(popup, nullptr) << "no menu showed";
  // 打开分享页, 复制链接, 复制全部正常链接, 导出列表…, 停止检查: what each item does is
  // checked by choosing it, below and in the other cases.
  EXPECT_EQ(drawn_menu(popup), (std::vector<bool>{false, false, false, true, false}));
  post_key(popup, VK_ESCAPE);
  ASSERT_TRUE(wait_until([&] { return find_window(L"#32768") == nullptr; }));

  // A right-click selects its row first.
  const RECT row = demo.list().row_rect(1);
  const POINT at{row.left + 20, (row.top + row.bottom) / 2};
  PostMessageW(list(), WM_RBUTTONDOWN, MK_RBUTTON, client_point(at));
  PostMessageW(list(), WM_RBUTTONUP, 0, client_point(at));
  ASSERT_TRUE(wait_until([&] { return (popup = find_window(L"#32768")) != nullptr; }));
  EXPECT_EQ(drawn_menu(popup), (std::vector<bool>{true, true, false, true, false}));
  ASSERT_TRUE(choose(popup, 1));  // 复制链接
  EXPECT_TRUE(wait_until([&] { return clipboard_text() == web("/go/s1"); }))
      << to_utf8(clipboard_text());
}

TEST_F(ListCommandsTest, CopyAllNormalLinksAfterACheck) {
  service.set_share_page("s1", "<div class=\"share_nofound_des\">gone</div>");
  ASSERT_TRUE(list_rows(3));
  click_check();
  ASSERT_TRUE(
      wait_until([&] { return demo.list().cell(2, 5) == from_utf8("正常"); }, Millis(30000)));
  ASSERT_TRUE(wait_until([&] { return IsWindowEnabled(control(Control::CheckButton)) != 0; }));
  HWND popup = open_menu();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(choose(popup, 2));  // 复制全部正常链接
  const std::wstring expected = web("/go/s0") + L"\r\n" + web("/go/s2");
  EXPECT_TRUE(wait_until([&] { return clipboard_text() == expected; }))
      << to_utf8(clipboard_text());
}

TEST_F(ListCommandsTest, ExportWritesTheFileChosenInTheSaveDialog) {
  ASSERT_TRUE(list_rows(2));
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring path =
      std::wstring(temp) + L"orvane-export-" + std::to_wstring(GetCurrentProcessId()) + L".csv";
  DeleteFileW(path.c_str());
  HWND popup = open_menu();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(choose(popup, 3));  // 导出列表…
  HWND dialog = nullptr;
  ASSERT_TRUE(wait_until([&] { return (dialog = find_window(L"#32770", L"导出列表")) != nullptr; }))
      << "no save dialog";
  // The file name box: the dialog's one visible edit box.
  HWND name_box = nullptr;
  for (HWND child : descendants(dialog))
    if (class_name(child) == L"Edit" && IsWindowVisible(child)) name_box = child;
  ASSERT_NE(name_box, nullptr);
  SendMessageW(name_box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(wait_until([&] { return !IsWindow(dialog); }));
  std::string csv;
  ASSERT_TRUE(wait_until([&] { return !(csv = file_bytes(path)).empty(); }));
  const std::string base = service.base_url();
  EXPECT_EQ(csv, "\xEF\xBB\xBF" + std::string("类型,标题,大小,浏览,下载,状态,链接\r\n") +
                     "rar,t0,0M,0次,0次,," + base + "/go/s0\r\n" + "rar,t1,1M,1次,1次,," + base +
                     "/go/s1\r\n");
  DeleteFileW(path.c_str());
}

TEST_F(ListCommandsTest, StopEndsTheCheckAfterTheRowItIsOn) {
  ASSERT_TRUE(list_rows(4));
  click_check();
  ASSERT_TRUE(wait_until([&] { return service.share_targets().size() == 1; }));
  HWND popup = open_menu();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(drawn_menu(popup), (std::vector<bool>{false, false, true, true, true}));
  ASSERT_TRUE(choose(popup, 4));
  const std::wstring summary = from_utf8("正常：1，失效：0，未知：0");
  EXPECT_TRUE(wait_until([&] { return text_of(Control::CheckButton) == summary; }))
      << to_utf8(text_of(Control::CheckButton));
  EXPECT_TRUE(IsWindowEnabled(control(Control::CheckButton)));
  EXPECT_FALSE(IsWindowVisible(control(Control::CheckPicture)));
  Sleep(2500);  // past the stopped row's wait: nothing more is asked for
  EXPECT_EQ(service.share_targets(), std::vector<std::string>{"/go/s0"});
  EXPECT_EQ(text_of(Control::CheckButton), summary);
  for (int row = 1; row < 4; ++row) EXPECT_EQ(demo.list().cell(row, 5), L"") << row;
}

}  // namespace
}  // namespace orvane::test::win32
