#pragma once

// Shared by the Win32 start-up probes that bench/run_windows.py starts under Wine: 200 ms
// after the window's first paint (so late allocations of the first frame count), one line
// on standard output, "painted <working set KiB> <ms from the first paint to this line>",
// then the process ends. The harness times spawn to the line's first byte and takes off the
// second number. Also the bare and reference probes' window: a centred popup and its loop.
#include <cstdio>
#include <cstdlib>

#include <windows.h>
#include <psapi.h>

namespace orvane::bench {

inline LARGE_INTEGER g_first_paint{};

inline double ms_since(LARGE_INTEGER then) {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return double(now.QuadPart - then.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// Under Wine the working set is the process's VmRSS from /proc/<pid>/status.
inline unsigned long long working_set_kib() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.WorkingSetSize / 1024;
}

// One line on standard output, whole; false when it could not be written.
inline bool print_line(const char* line, int length) {
  DWORD written = 0;
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  return out != nullptr && out != INVALID_HANDLE_VALUE &&
         WriteFile(out, line, static_cast<DWORD>(length), &written, nullptr) &&
         written == static_cast<DWORD>(length);
}

inline void CALLBACK report_and_exit(HWND, UINT, UINT_PTR, DWORD) {
  char line[96];
  const int length = std::snprintf(line, sizeof line, "painted %llu %.3f\n", working_set_kib(),
                                   ms_since(g_first_paint));
  const bool printed = print_line(line, length);
  // For finding where the memory goes: ORVANE_PROBE_HOLD_MS keeps the process (and so its
  // /proc/PID/smaps on the Linux side) that long after the line.
  if (const char* hold = std::getenv("ORVANE_PROBE_HOLD_MS"))
    Sleep(std::strtoul(hold, nullptr, 10));
  // The page visits of the program may still run: end here rather than unwind the window.
  ExitProcess(printed ? 0 : 3);
}

// What runs 200 ms after the first paint; a probe with more to do sets its own.
inline TIMERPROC g_after_paint = report_and_exit;

// Call from the window's WM_PAINT; only the first call counts. The timer is the thread's
// own (no window), so it fires from whichever loop dispatches messages then.
inline void note_paint() {
  if (g_first_paint.QuadPart != 0) return;
  QueryPerformanceCounter(&g_first_paint);
  if (SetTimer(nullptr, 0, 200, g_after_paint) == 0) ExitProcess(4);
}

// What a probe's own window draws on each paint, if anything.
inline void (*g_draw)(HDC dc) = nullptr;

inline LRESULT CALLBACK probe_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      if (g_draw != nullptr) g_draw(dc);
      EndPaint(window, &paint);
      note_paint();
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

// The probes' own window: a borderless popup of the program's size, centred on the primary
// screen, drawn by g_draw; null when it cannot be made.
inline HWND centred_popup(HINSTANCE instance, const wchar_t* class_name, DWORD style) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = probe_window_proc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  window_class.lpszClassName = class_name;
  if (RegisterClassExW(&window_class) == 0) return nullptr;
  const int width = 850, height = 550;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  return CreateWindowExW(0, class_name, class_name, style, x, y, width, height, nullptr, nullptr,
                         instance, nullptr);
}

// Shows the window and runs the thread's messages until WM_QUIT: its exit code, 1 on error.
inline int show_and_run(HWND window) {
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  MSG message;
  BOOL got;
  while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0 && got != -1) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return got == 0 ? static_cast<int>(message.wParam) : 1;
}

}  // namespace orvane::bench
