// Start-up probe: the program's own window, started as win32/main.cpp starts it, against the
// host given on the command line (both hosts), e.g. startup_probe.exe http://127.0.0.1:8080.
// The window is left as it is: a subclass on it sees its first paint.
//
//   startup_probe.exe HOST idle SECONDS   instead of ending after the first paint: "idle"
//                                         (just shown), "busy" SECONDS later, then a search
//                                         for "photoshop" (two rows in orvane-stub's
//                                         catalogue) and a check of its rows, "idle" once
//                                         both have ended, "done" SECONDS later, and ends.
//                                         The harness reads what the process did in between
//                                         from /proc; the probe sets no timer while idle but
//                                         the one that ends the period.
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include <windows.h>
#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>

#include "bench/win32/first_paint.h"
#include "common/responsive_wait.h"
#include "win32/controls.h"
#include "win32/main_window.h"

namespace {

LRESULT CALLBACK watch_paint(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                             DWORD_PTR) {
  if (message == WM_PAINT) {
    // After the window's own painting, so the paint is done when the time is taken.
    const LRESULT result = DefSubclassProc(window, message, wparam, lparam);
    orvane::bench::note_paint();
    return result;
  }
  return DefSubclassProc(window, message, wparam, lparam);
}

BOOL CALLBACK find_main_window(HWND window, LPARAM found) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (std::wcscmp(name, orvane::win32::kMainWindowClass) != 0) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

std::vector<std::string> arguments() {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> found;
  for (int i = 1; words != nullptr && i < count; ++i) {
    std::string word;
    for (const wchar_t* c = words[i]; *c != L'\0'; ++c)
      if (*c < 0x80) word += static_cast<char>(*c);
    found.push_back(word);
  }
  LocalFree(words);
  return found;
}

// ---- the idle mode

struct Idle {
  orvane::win32::MainWindow* window = nullptr;
  HWND main_window = nullptr;
  UINT seconds = 0;
  UINT_PTR timer = 0;
  bool check_seen_running = false;
};
Idle g_idle;

void say(const char* line) {
  if (!orvane::bench::print_line(line, static_cast<int>(std::strlen(line)))) ExitProcess(3);
}

// The one thread timer of the probe, replaced by each step.
void next_step(UINT milliseconds, TIMERPROC step) {
  if (g_idle.timer != 0) KillTimer(nullptr, g_idle.timer);
  g_idle.timer = SetTimer(nullptr, 0, milliseconds, step);
  if (g_idle.timer == 0) ExitProcess(4);
}

// A child of the main window by its class and caption.
HWND child(const wchar_t* window_class, const wchar_t* caption) {
  for (HWND found = FindWindowExW(g_idle.main_window, nullptr, window_class, nullptr);
       found != nullptr; found = FindWindowExW(g_idle.main_window, found, window_class, nullptr)) {
    wchar_t text[64] = {};
    GetWindowTextW(found, text, 64);
    if (std::wcscmp(text, caption) == 0) return found;
  }
  ExitProcess(5);
}

// The check button is the window's one push button that is not a radio button.
HWND check_button() {
  for (HWND found = FindWindowExW(g_idle.main_window, nullptr, WC_BUTTONW, nullptr);
       found != nullptr; found = FindWindowExW(g_idle.main_window, found, WC_BUTTONW, nullptr))
    if ((GetWindowLongW(found, GWL_STYLE) & BS_TYPEMASK) == BS_PUSHBUTTON) return found;
  ExitProcess(5);
}

void CALLBACK end(HWND, UINT, UINT_PTR, DWORD) { ExitProcess(0); }

// Each line is followed by 300 ms of stillness, so the harness reads its counters in them.
void CALLBACK done(HWND, UINT, UINT_PTR, DWORD) {
  say("done\n");
  next_step(300, end);
}

void CALLBACK idle_again(HWND, UINT, UINT_PTR, DWORD) {
  say("idle\n");
  next_step(g_idle.seconds * 1000, done);
}

void CALLBACK wait_for_check(HWND, UINT, UINT_PTR, DWORD) {
  const bool running = IsWindowEnabled(check_button()) == FALSE;
  g_idle.check_seen_running = g_idle.check_seen_running || running;
  // The last repaints of the window go through before the count starts.
  if (g_idle.check_seen_running && !running) next_step(500, idle_again);
}

void CALLBACK wait_for_search(HWND, UINT, UINT_PTR, DWORD) {
  orvane::win32::MainWindow& window = *g_idle.window;
  if (window.row_count() != 2 || !window.search_enabled() || !window.results_visible()) return;
  PostMessageW(check_button(), BM_CLICK, 0, 0);
  next_step(100, wait_for_check);
}

void CALLBACK search(HWND, UINT, UINT_PTR, DWORD) {
  g_idle.window->set_keyword_text("photoshop");
  // Posted: the search runs inside the click, from the message loop.
  PostMessageW(child(orvane::win32::kPictureButtonClass, L"搜索"), BM_CLICK, 0, 0);
  next_step(100, wait_for_search);
}

void CALLBACK first_idle(HWND, UINT, UINT_PTR first_timer, DWORD) {
  KillTimer(nullptr, first_timer);
  next_step(300, [](HWND, UINT, UINT_PTR, DWORD) {
    say("idle\n");
    next_step(g_idle.seconds * 1000, [](HWND, UINT, UINT_PTR, DWORD) {
      say("busy\n");
      next_step(300, search);
    });
  });
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const std::vector<std::string> args = arguments();
  if (args.empty() || (args.size() > 1 && (args.size() != 3 || args[1] != "idle"))) return 2;
  const std::string& host = args[0];
  OleInitialize(nullptr);
  INITCOMMONCONTROLSEX controls{sizeof controls,
                                ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  orvane::win32::MainWindow window({host, host});
  if (!window.created()) return 1;
  HWND main_window = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), find_main_window, reinterpret_cast<LPARAM>(&main_window));
  if (main_window == nullptr || !SetWindowSubclass(main_window, watch_paint, 1, 0)) return 1;
  if (args.size() == 3) {
    g_idle = {&window, main_window, static_cast<UINT>(std::strtoul(args[2].c_str(), nullptr, 10)),
              0, false};
    orvane::bench::g_after_paint = first_idle;
  }
  window.start();
  orvane::run_event_loop();
  // The window was closed before its first paint.
  return 1;
}
