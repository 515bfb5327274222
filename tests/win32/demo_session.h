#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "behaviour/window_definition.h"
#include "tests/support/scripted_server.h"
#include "tests/win32/remote_window.h"

// The real orvane-demo.exe started from the test against a scripted service on the demo's
// fixed port (both its hosts are http://127.0.0.1:ORVANE_DEMO_PORT), and what a test reads of
// its window from outside.

namespace orvane::test::win32 {

using Clock = std::chrono::steady_clock;

// The stand-in service: the version file ("1.0" unless set), the stats page, the search
// (404 until a reply is set) and the share pages "/go/ID" (a page without markers unless
// set). It notes when each share page was asked for.
class DemoService {
 public:
  DemoService();

  bool listening() const { return m_server.port() != 0; }
  std::string base_url() const { return m_server.base_url(); }
  ScriptedServer& server() { return m_server; }

  void set_version(std::string reply);
  void set_search_reply(std::string reply);
  void set_share_page(const std::string& id, std::string page);

  std::vector<std::string> search_targets() const;
  std::vector<std::string> share_targets() const;
  std::vector<Clock::time_point> share_times() const;

 private:
  ScriptedServer m_server;
  mutable std::mutex m_mutex;
  std::string m_version = "1.0";
  std::optional<std::string> m_search_reply;
  std::map<std::string, std::string> m_pages;
  std::vector<Clock::time_point> m_share_times;
};

// A message box of the program as the test found it.
struct MessageBoxSeen {
  HWND box = nullptr;
  std::wstring title;
  std::wstring text;
  HWND owner = nullptr;
  bool main_window_enabled = true;  // while the box shows
  std::vector<std::wstring> buttons;
  bool has_icon = false;
};

class DemoProcess {
 public:
  DemoProcess() = default;
  ~DemoProcess();
  DemoProcess(const DemoProcess&) = delete;
  DemoProcess& operator=(const DemoProcess&) = delete;

  // Starts the program and waits until its window shows and every control of the window
  // definition (the web view aside) is found at its place.
  ::testing::AssertionResult start();

  HWND window() const { return m_window; }
  HANDLE process() const { return m_info.hProcess; }
  DWORD id() const { return m_info.dwProcessId; }
  int dpi() const { return m_dpi; }
  HWND control(Control id) const { return m_controls.at(id); }
  RemoteList list() const { return RemoteList(control(Control::ResultsList), process()); }

  // The window moved to a screen at `dpi`, as Windows tells it: WM_DPICHANGED with the
  // rectangle suggested there (the window's size at that scale, centred on the screen).
  ::testing::AssertionResult change_dpi(int dpi);
  RECT suggested_rect(int dpi) const;

  // Waits for the process to end; true when it has.
  bool wait_for_exit(Millis timeout) const;
  // The program's visible message boxes and tooltip windows.
  std::vector<HWND> message_boxes() const;
  std::vector<HWND> tooltip_windows() const;

 private:
  PROCESS_INFORMATION m_info{};
  HWND m_window = nullptr;
  int m_dpi = 96;
  std::map<Control, HWND> m_controls;
};

// A definition's place and size at `dpi`, in the window's client coordinates.
RECT scaled_rect(const ControlDefinition& control, int dpi);
// The dots per inch of the screen, as the test process sees it.
int screen_dpi();
std::wstring describe(RECT rect);

// Each test starts its own program against its own service; the port is fixed, so the tests
// that use it run one at a time.
class DemoTest : public ::testing::Test {
 protected:
  void SetUp() override;

 public:
  HWND control(Control id) const { return demo.control(id); }
  std::wstring text_of(Control id) const { return window_text(control(id)); }

  // A press in the keyword box (which clears the placeholder), then each character posted
  // as typed; waits until the box shows `expected`.
  ::testing::AssertionResult type_keyword(std::wstring_view typed, std::wstring_view expected);
  void press_enter();
  // The check button pressed (BM_CLICK, posted: the check runs inside the click).
  void click_check();
  // Waits until the list shows `rows` rows and the search has ended.
  ::testing::AssertionResult wait_for_results(int rows);
  // Starts the program, searches for "ab" over `rows` records (search_reply_of) and waits
  // for the rows.
  ::testing::AssertionResult list_rows(int rows);

  // Waits for the program's one message box and reads it.
  std::optional<MessageBoxSeen> wait_for_message_box();
  // Presses the box's button and waits until the box has gone and the window is enabled.
  ::testing::AssertionResult close_message_box(const MessageBoxSeen& seen);

  // The web host's address with `path`, as the program writes addresses.
  std::wstring web(std::string_view path) const;

  DemoService service;
  DemoProcess demo;
};

// The file the stand-in browser notes the addresses it is started with in, one a line.
std::string browser_log_path();

// The search reply for records given as {title, type, size, views, downloads, id}; the
// fields go into the reply as written (a title may carry \uXXXX escapes).
std::string search_reply(const std::vector<std::vector<std::string>>& records);
// `count` records: title tN, type rar, size NM, N views and downloads, id sN.
std::string search_reply_of(int count);

}  // namespace orvane::test::win32
