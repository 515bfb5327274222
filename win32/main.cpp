#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include "common/responsive_wait.h"
#include "win32/main_window.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Single-threaded apartment with OLE's embedding support; WIC needs COM.
  OleInitialize(nullptr);
  INITCOMMONCONTROLSEX controls{sizeof controls,
                                ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  int code = 0;
  bool visits_ended = true;
  {
    orvane::win32::MainWindow window({ORVANE_API_HOST, ORVANE_WEB_HOST});
    if (!window.created()) return 1;
    window.start();
    code = orvane::run_event_loop();
    visits_ended = window.finish_visits();
  }
  OleUninitialize();
  // A page visit still under way may be using the runtime's static state.
  if (!visits_ended) ExitProcess(static_cast<UINT>(code));
  return code;
}
