#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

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
    MSG message;
    BOOL got;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0 && got != -1) {
      // Tab, the arrows among the radio buttons: as the waits handle them too.
      HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
      if (root != nullptr && (GetWindowLongPtrW(root, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0 &&
          IsDialogMessageW(root, &message))
        continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (got == 0) code = static_cast<int>(message.wParam);
    visits_ended = window.finish_visits();
  }
  OleUninitialize();
  // A page visit still under way may be using the runtime's static state.
  if (!visits_ended) ExitProcess(static_cast<UINT>(code));
  return code;
}
