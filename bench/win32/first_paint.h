#pragma once

// Shared by the Win32 start-up probes that bench/run_windows.py starts under Wine: 200 ms
// after the window's first paint (so late allocations of the first frame count), one line
// on standard output, "painted <working set KiB> <ms from the first paint to this line>",
// then the process ends. The harness times spawn to the line's first byte and takes off the
// second number.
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

}  // namespace orvane::bench
