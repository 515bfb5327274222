#include "common/responsive_wait.h"

#include <chrono>
#include <cstdint>

#include <windows.h>

namespace orvane {

namespace {

bool g_quitting = false;

// One message, as every loop of the program handles it: keyboard navigation (Tab, the arrows
// among the radio buttons) first in a window that holds controls.
void dispatch(MSG& message) {
  HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
  if (root != nullptr && (GetWindowLongPtrW(root, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0 &&
      IsDialogMessageW(root, &message))
    return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

// A wait that cannot use a waitable timer still ends after its interval: a plain
// time-out on the message wait.
bool wait_without_timer(std::int64_t ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return true;
    MsgWaitForMultipleObjectsEx(0, nullptr,
                                static_cast<DWORD>(left < 0x7FFFFFFF ? left : 0x7FFFFFFF),
                                QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    process_pending_events();
    if (g_quitting) return false;
  }
}

}  // namespace

void quit_all_waits() { g_quitting = true; }

bool waits_quitting() { return g_quitting; }

bool wait_responsive(int interval, int unit) {
  if (g_quitting) return false;
  const double ms = static_cast<double>(wait_length_ms(interval, unit));
  // 100 ns units, negative: relative to now. Zero or positive lies in the past.
  LARGE_INTEGER due;
  due.QuadPart = static_cast<LONGLONG>(ms * -10000.0);
  HANDLE timer = CreateWaitableTimerW(nullptr, FALSE, nullptr);
  if (timer == nullptr || !SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
    if (timer != nullptr) CloseHandle(timer);
    return ms <= 0 || wait_without_timer(static_cast<std::int64_t>(ms));
  }
  bool fired = false;
  while (!g_quitting) {
    const DWORD woke =
        MsgWaitForMultipleObjectsEx(1, &timer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woke == WAIT_OBJECT_0) {
      fired = true;
      break;
    }
    if (woke == WAIT_FAILED) {
      // Nothing left to wait on: sleep the rest of the interval while messages flow.
      fired = wait_without_timer(static_cast<std::int64_t>(ms));
      break;
    }
    process_pending_events();
  }
  CloseHandle(timer);
  return fired && !g_quitting;
}

void process_pending_events() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // The main loop's to take: back into the queue.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    dispatch(message);
  }
}

int run_event_loop() {
  MSG message{};
  BOOL got = 1;
  // A modal loop of the system's (the pointer moving the window) can take the quit message
  // posted while it runs; the closed window's quit_all_waits() still ends this loop.
  while (!g_quitting && (got = GetMessageW(&message, nullptr, 0, 0)) != 0 && got != -1)
    dispatch(message);
  return got == 0 ? static_cast<int>(message.wParam) : 0;
}

void pump_events_for(int ms) {
  if (ms <= 0) return;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!g_quitting && std::chrono::steady_clock::now() < end) process_pending_events();
}

}  // namespace orvane
