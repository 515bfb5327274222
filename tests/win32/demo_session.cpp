/*
 * Implements the harness the Win32 tests share: a scripted HTTP service the program talks to, the
 * program started as a child process with its window and controls located from outside, a
 * simulated move to another scale, teardown, and the input actions tests post. DemoService keeps
 * the replies tests set (version, search, share pages) under one mutex that the request handlers
 * also lock. DemoProcess::start must succeed before control, list, change_dpi or the test actions
 * are used, because it alone fills the window handle, the scale and the control map.
 * DemoTest::SetUp checks that the service could take its port before any test starts the program.
 */
#include "tests/win32/demo_session.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace orvane::test::win32 {

namespace {

// Upper bounds for start() waiting for the window, and for the destructor waiting for the program
// to end after WM_CLOSE.
constexpr Millis kStartUp{30000};
constexpr Millis kExit{15000};

// The build's path of the program, as Wine maps the Linux root: drive Z.
std::wstring demo_executable() {
  // An absolute Linux path becomes a drive Z path with backslashes, e.g. "/b/orvane-demo.exe"
  // gives "Z:\b\orvane-demo.exe"; an empty build path stays empty, which start() reports as an
  // unbuilt front end.
  std::wstring path = from_utf8(ORVANE_DEMO_EXE);
  if (!path.empty() && path.front() == L'/') path = L"Z:" + path;
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

// With no backslash, rfind gives npos and substr keeps the whole string; the result serves as the
// program's working folder.
std::wstring folder_of(const std::wstring& path) { return path.substr(0, path.rfind(L'\\')); }

bool starts_with(std::wstring_view text, std::wstring_view prefix) {
  // substr clamps to the text's length, so a text shorter than the prefix never matches.
  return text.substr(0, prefix.size()) == prefix;
}

// One line per window (class, caption, place, hidden or disabled) for start()'s failure messages.
std::string describe_window(HWND window, HWND parent) {
  std::ostringstream out;
  out << to_utf8(class_name(window)) << " \"" << to_utf8(window_text(window)) << "\" at "
      << to_utf8(describe(rect_in(window, parent))) << (IsWindowVisible(window) ? "" : " hidden")
      << (IsWindowEnabled(window) ? "" : " disabled");
  return out.str();
}

// Exact equality: start() finds each control only at its exact scaled rectangle, so a control off
// by one pixel counts as missing.
bool same_rect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool is_class(HWND window, std::wstring_view name) {
  // The TRUE argument makes the ordinal comparison ignore case.
  return CompareStringOrdinal(class_name(window).c_str(), -1, std::wstring(name).c_str(), -1,
                              TRUE) == CSTR_EQUAL;
}

// Fields go in unescaped, in the order title, type, size, hits, downloads, id; at() throws
// std::out_of_range when a record has fewer than six fields.
std::string json_record(const std::vector<std::string>& r) {
  return "{\"title\":\"" + r.at(0) + "\",\"catid\":\"1\",\"filetype\":\"" + r.at(1) +
         "\",\"filesize\":\"" + r.at(2) + "\",\"hits\":\"" + r.at(3) + "\",\"sharexiazai\":\"" +
         r.at(4) + "\",\"url\":\"" + r.at(5) + "\"}";
}

}  // namespace

// ---- The service

DemoService::DemoService() : m_server(ORVANE_DEMO_PORT) {
  m_server.on("/version.txt", [this](const Request&) {
    // The handlers lock the same mutex as the setters, so a reply is read whole while a test may
    // be changing it.
    std::lock_guard lock(m_mutex);
    return Reply::ok(m_version);
  });
  m_server.on("/tj.html", Reply::ok("<html><body></body></html>"));
  m_server.on("/s/", [this](const Request&) {
    std::lock_guard lock(m_mutex);
    // Until set_search_reply is called, every search gets a 404.
    return m_search_reply ? Reply::ok(*m_search_reply) : Reply::status(404, "Not Found");
  });
  m_server.set_default([this](const Request& request) {
    const std::string path = request.path();
    // rfind with position 0 is a starts-with test; the time is noted before the lookup, so unknown
    // ids are timed too; "/go/s1" looks up "s1" and, when unset, gets a generic page.
    if (path.rfind("/go/", 0) != 0) return Reply::status(404, "Not Found");
    std::lock_guard lock(m_mutex);
    m_share_times.push_back(Clock::now());
    const auto page = m_pages.find(path.substr(4));
    return Reply::ok(page != m_pages.end() ? page->second : "<html><body>share</body></html>");
  });
}

void DemoService::set_version(std::string reply) {
  std::lock_guard lock(m_mutex);
  m_version = std::move(reply);
}

void DemoService::set_search_reply(std::string reply) {
  std::lock_guard lock(m_mutex);
  m_search_reply = std::move(reply);
}

void DemoService::set_share_page(const std::string& id, std::string page) {
  std::lock_guard lock(m_mutex);
  m_pages[id] = std::move(page);
}

std::vector<std::string> DemoService::search_targets() const {
  std::vector<std::string> found;
  // Reads the server's own request log and keeps each raw target rather than the path alone.
  for (const Request& request : m_server.requests())
    if (request.path() == "/s/") found.push_back(request.target);
  return found;
}

std::vector<std::string> DemoService::share_targets() const {
  std::vector<std::string> found;
  for (const Request& request : m_server.requests())
    if (request.path().rfind("/go/", 0) == 0) found.push_back(request.target);
  return found;
}

std::vector<Clock::time_point> DemoService::share_times() const {
  // Returns a copy taken under the lock.
  std::lock_guard lock(m_mutex);
  return m_share_times;
}

// ---- The program

RECT scaled_rect(const ControlDefinition& c, int dpi) {
  // The edges are scaled, not the size, so a width may differ by one from the width scaled alone:
  // left 11, width 5 at 144 dpi gives 17 to 24, seven pixels rather than eight.
  const auto scale = [dpi](int value) { return MulDiv(value, dpi, 96); };
  return {scale(c.left), scale(c.top), scale(c.left + c.width), scale(c.top + c.height)};
}

int screen_dpi() {
  HDC screen = GetDC(nullptr);
  // Horizontal dots per inch of the whole screen's device context.
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi;
}

std::wstring describe(RECT rect) {
  std::wostringstream out;
  out << L"(" << rect.left << L", " << rect.top << L") " << rect.right - rect.left << L" x "
      << rect.bottom - rect.top;
  return out.str();
}

::testing::AssertionResult DemoProcess::start() {
  const std::wstring exe = demo_executable();
  if (exe.empty())
    return ::testing::AssertionFailure()
           << "this build has no orvane-demo.exe target: the Win32 front end is not built";
  if (GetFileAttributesW(exe.c_str()) == INVALID_FILE_ATTRIBUTES)
    return ::testing::AssertionFailure() << to_utf8(exe) << " is missing: build it first";
  // The path is quoted as the command line's first argument so that spaces in it stay one
  // argument.
  std::wstring command = L"\"" + exe + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder_of(exe).c_str(), &startup, &m_info))
    return ::testing::AssertionFailure()
           << "CreateProcessW failed for " << to_utf8(exe) << ": error " << GetLastError();

  const std::wstring prefix = from_gbk(main_window_definition().caption_prefix.gbk());
  // The wait also ends when the process has exited; shown is then true while m_window is still
  // null, which the next check tells apart.
  const bool shown = wait_until(
      [&] {
        for (HWND window : top_level_windows(id()))
          if (IsWindowVisible(window) && starts_with(window_text(window), prefix)) {
            m_window = window;
            return true;
          }
        return WaitForSingleObject(process(), 0) == WAIT_OBJECT_0;
      },
      kStartUp);
  if (!shown || !m_window) {
    auto failure = ::testing::AssertionFailure();
    DWORD code = 0;
    // Distinguishes a program that ended at start-up from one still running without a matching
    // window, then lists every top-level window it has.
    if (GetExitCodeProcess(process(), &code) && code != STILL_ACTIVE)
      failure << "the program ended at start-up with exit code " << code;
    else
      failure << "no visible window whose caption begins \"" << to_utf8(prefix) << "\"";
    for (HWND window : top_level_windows(id()))
      failure << "\n  " << describe_window(window, nullptr);
    return failure;
  }

  // Controls are located at the screen's scale at start-up; change_dpi later moves m_dpi.
  m_dpi = screen_dpi();
  const std::vector<HWND> children = descendants(m_window);
  auto failure = ::testing::AssertionFailure();
  bool missing = false;
  for (const ControlDefinition& c : window_controls()) {
    if (c.kind == ControlKind::WebView) continue;
    const RECT expected = scaled_rect(c, m_dpi);
    // The first child whose rectangle matches wins; every control is checked so that one failure
    // lists all missing controls together with the window's children.
    const auto found = std::find_if(children.begin(), children.end(), [&](HWND child) {
      return same_rect(rect_in(child, m_window), expected);
    });
    if (found != children.end()) {
      // Only matched controls enter the map; control() uses at() and throws for an id that start()
      // did not find.
      m_controls[c.id] = *found;
      continue;
    }
    missing = true;
    failure << "no control at " << to_utf8(describe(expected)) << " for "
            << to_utf8(from_gbk(c.name.gbk())) << "\n";
  }
  if (!missing) return ::testing::AssertionSuccess();
  failure << "the window's children (" << m_dpi << " dpi):";
  for (HWND child : children) failure << "\n  " << describe_window(child, m_window);
  return failure;
}

RECT DemoProcess::suggested_rect(int dpi) const {
  const WindowDefinition& window = main_window_definition();
  // Centred on the primary screen: a width of 600 at 192 dpi becomes 1200, and on a 1920-pixel
  // screen the left edge is 360.
  const int width = MulDiv(window.width, dpi, 96), height = MulDiv(window.height, dpi, 96);
  const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  return {left, top, left + width, top + height};
}

::testing::AssertionResult DemoProcess::change_dpi(int dpi) {
  // Wine never sends WM_DPICHANGED, and its lParam points to a RECT in the receiver's own
  // memory, which no message carries across processes. So the rectangle is written into the
  // program's memory, and the message goes to the window procedure as Windows sends it.
  const RECT suggested = suggested_rect(dpi);
  RemoteBuffer rect(process(), sizeof suggested);
  if (!rect.write(&suggested, sizeof suggested))
    return ::testing::AssertionFailure() << "cannot write the rectangle into the program";
  DWORD_PTR result = 0;
  // The new scale goes into both halves of wParam, as horizontal and vertical dpi; the call fails
  // on a hung window or after 15 s.
  if (!SendMessageTimeoutW(m_window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                           reinterpret_cast<LPARAM>(rect.address()), SMTO_ABORTIFHUNG, 15000,
                           &result))
    return ::testing::AssertionFailure() << "the window did not take WM_DPICHANGED for " << dpi
                                         << " dpi: error " << GetLastError();
  // Updated only once the window has taken the message, so tests scale points by the new value
  // from here on.
  m_dpi = dpi;
  return ::testing::AssertionSuccess();
}

DemoProcess::~DemoProcess() {
  // Nothing to end or close when CreateProcessW never succeeded.
  if (!m_info.hProcess) return;
  if (WaitForSingleObject(process(), 0) != WAIT_OBJECT_0) {
    // A box left open would hold the close until it is answered.
    for (HWND box : message_boxes()) PostMessageW(box, WM_COMMAND, IDOK, 0);
    if (m_window) PostMessageW(m_window, WM_CLOSE, 0, 0);
    // After kExit the process is terminated and the test marked failed; both handles are closed on
    // every path.
    if (!wait_for_exit(kExit)) {
      ADD_FAILURE() << "orvane-demo.exe did not end within " << kExit.count()
                    << " ms of WM_CLOSE; terminated";
      TerminateProcess(process(), 1);
      WaitForSingleObject(process(), 5000);
    }
  }
  CloseHandle(m_info.hThread);
  CloseHandle(m_info.hProcess);
}

bool DemoProcess::wait_for_exit(Millis timeout) const {
  // Waits at most the given milliseconds; a zero timeout just checks whether the process has
  // ended.
  return WaitForSingleObject(process(), static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
}

std::vector<HWND> DemoProcess::message_boxes() const {
  std::vector<HWND> found;
  for (HWND window : top_level_windows(id()))
    if (IsWindowVisible(window) && is_class(window, L"#32770")) found.push_back(window);
  return found;
}

std::vector<HWND> DemoProcess::tooltip_windows() const {
  std::vector<HWND> found;
  for (HWND window : top_level_windows(id()))
    if (is_class(window, TOOLTIPS_CLASSW)) found.push_back(window);
  return found;
}

// ---- The test's actions

void DemoTest::SetUp() {
  // A port of 0 means the server could not bind; the assertion stops the test before the program
  // starts.
  ASSERT_TRUE(service.listening())
      << "cannot serve on 127.0.0.1:" << ORVANE_DEMO_PORT
      << ", the port orvane-demo.exe is built for: another program holds it (a second run of "
         "these tests at the same time?)";
  // The run at another scale says which scale it was made for, so that a prefix left at
  // 96 dpi fails it instead of passing it unscaled.
  if (const char* wanted = std::getenv("ORVANE_EXPECT_DPI")) {
    // atoi gives 0 for a non-numeric value, so such a setting always fails this check.
    ASSERT_EQ(screen_dpi(), std::atoi(wanted))
        << "the Wine prefix is not at the scale this run is for: set HKCU\\Control "
           "Panel\\Desktop LogPixels and restart wineserver (./dev test --windows does)";
  }
}

::testing::AssertionResult DemoTest::type_keyword(std::wstring_view typed,
                                                  std::wstring_view expected) {
  HWND box = control(Control::KeywordBox);
  // Clicking clears the box; the wait confirms it is empty before typing, and each character is
  // posted with a repeat count of 1.
  post_click(box, centre_of(box));
  if (!wait_until([&] { return window_text(box).empty(); }))
    return ::testing::AssertionFailure()
           << "the press did not empty the keyword box: \"" << to_utf8(window_text(box)) << "\"";
  for (wchar_t c : typed) PostMessageW(box, WM_CHAR, c, 1);
  // Compared with expected, not typed, so a test can check what the box makes of the input.
  if (!wait_until([&] { return window_text(box) == expected; }))
    return ::testing::AssertionFailure()
           << "typed \"" << to_utf8(typed) << "\", the box shows \"" << to_utf8(window_text(box))
           << "\", not \"" << to_utf8(expected) << "\"";
  return ::testing::AssertionSuccess();
}

void DemoTest::press_enter() { post_key(control(Control::KeywordBox), VK_RETURN); }

void DemoTest::click_check() { PostMessageW(control(Control::CheckButton), BM_CLICK, 0, 0); }

::testing::AssertionResult DemoTest::wait_for_results(int rows) {
  HWND list = control(Control::ResultsList);
  // The search counts as ended only when the list is visible, has the row count, and the search
  // button is enabled again.
  const bool done = wait_until([&] {
    return IsWindowVisible(list) && demo.list().row_count() == rows &&
           IsWindowEnabled(control(Control::SearchButton));
  });
  if (done) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the search did not end with " << rows << " rows: the list is "
         << (IsWindowVisible(list) ? "shown" : "hidden") << " with " << demo.list().row_count()
         << " rows; requests: " << service.search_targets().size();
}

std::optional<MessageBoxSeen> DemoTest::wait_for_message_box() {
  if (!wait_until([&] { return !demo.message_boxes().empty(); })) return std::nullopt;
  MessageBoxSeen seen;
  // Only the first visible box is read; the main window's enabled state is taken while the box
  // shows.
  seen.box = demo.message_boxes().front();
  seen.title = window_text(seen.box);
  seen.owner = GetWindow(seen.box, GW_OWNER);
  seen.main_window_enabled = IsWindowEnabled(demo.window());
  for (HWND child : descendants(seen.box)) {
    if (!IsWindowVisible(child)) continue;
    if (is_class(child, L"Button")) seen.buttons.push_back(window_text(child));
    if (!is_class(child, L"Static")) continue;
    // A static control is either the icon slot or text; only the first text static is kept as the
    // box's message.
    if ((style(child) & SS_TYPEMASK) == SS_ICON) {
      // The box keeps its icon control when it has no icon; what counts is a picture in it.
      DWORD_PTR icon = 0;
      // icon stays 0 if the message fails or times out, which counts as no icon.
      SendMessageTimeoutW(child, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 5000, &icon);
      seen.has_icon = seen.has_icon || icon != 0;
    } else if (seen.text.empty())
      seen.text = window_text(child);
  }
  return seen;
}

::testing::AssertionResult DemoTest::close_message_box(const MessageBoxSeen& seen) {
  for (HWND child : descendants(seen.box))
    if (IsWindowVisible(child) && is_class(child, L"Button")) PostMessageW(child, BM_CLICK, 0, 0);
  if (wait_until([&] { return !IsWindow(seen.box) && IsWindowEnabled(demo.window()); }))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the message box did not close on its button, or the "
                                          "window stayed disabled after it";
}

::testing::AssertionResult DemoTest::list_rows(int rows) {
  service.set_search_reply(search_reply_of(rows));
  // Each step returns its failure as it is, so the first failing step is the one reported.
  if (auto started = demo.start(); !started) return started;
  if (auto typed = type_keyword(L"ab", L"ab"); !typed) return typed;
  press_enter();
  return wait_for_results(rows);
}

std::string browser_log_path() {
  // The literals join at compile time; the Z: prefix maps the Linux path as in demo_executable.
  std::string path = "Z:" ORVANE_BROWSER_LOG;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::wstring DemoTest::web(std::string_view path) const {
  return from_utf8(service.base_url() + std::string(path));
}

std::string search_reply(const std::vector<std::vector<std::string>>& records) {
  // total is the record count as a string; two records give {"total":"2","list":[{...},{...}]}.
  std::string reply = "{\"total\":\"" + std::to_string(records.size()) + "\",\"list\":[";
  for (std::size_t i = 0; i < records.size(); ++i)
    reply += (i ? "," : "") + json_record(records[i]);
  return reply + "]}";
}

std::string search_reply_of(int count) {
  std::vector<std::vector<std::string>> records;
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    // Record i is titled "ti" with id "si", so the list's row i links to /go/si.
    records.push_back({"t" + n, "rar", n + "M", n, n, "s" + n});
  }
  return search_reply(records);
}

}  // namespace orvane::test::win32
