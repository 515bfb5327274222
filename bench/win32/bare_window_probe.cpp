// Start-up probe: a bare Win32 window of the program's size and style (borderless popup,
// 850 x 550, centred, shown), linked as the program is and nothing else in it. The floor
// for the program's own window under the same Wine.
#include <windows.h>

#include "bench/win32/first_paint.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  HWND window = orvane::bench::centred_popup(instance, L"OrvaneBareWindow", WS_POPUP);
  if (window == nullptr) return 1;
  return orvane::bench::show_and_run(window);
}
