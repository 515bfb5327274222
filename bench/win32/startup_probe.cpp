// Start-up probe: the program's own window, started as win32/main.cpp starts it, against the
// host given on the command line (both hosts), e.g. startup_probe.exe http://127.0.0.1:8080.
// The window is left as it is: a subclass on it sees its first paint.
#include <cwchar>
#include <string>

#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include "bench/win32/first_paint.h"
#include "common/responsive_wait.h"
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

std::string host_from(const wchar_t* command_line) {
  std::string host;
  for (const wchar_t* c = command_line; *c != L'\0'; ++c)
    if (*c != L' ' && *c != L'"' && *c < 0x80) host += static_cast<char>(*c);
  return host;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR command_line, int) {
  const std::string host = host_from(command_line);
  if (host.empty()) return 2;
  OleInitialize(nullptr);
  INITCOMMONCONTROLSEX controls{sizeof controls,
                                ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  orvane::win32::MainWindow window({host, host});
  if (!window.created()) return 1;
  HWND main_window = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), find_main_window, reinterpret_cast<LPARAM>(&main_window));
  if (main_window == nullptr || !SetWindowSubclass(main_window, watch_paint, 1, 0)) return 1;
  window.start();
  orvane::run_event_loop();
  // The window was closed before its first paint.
  return 1;
}
