#include "win32/results_menu.h"

#include <memory>
#include <vector>

#include <commctrl.h>

#include "search/list_commands.h"
#include "win32/text.h"

namespace orvane::win32 {

namespace {

constexpr UINT_PTR kSubclassId = 2;
constexpr UINT kFirstItem = 1;  // TrackPopupMenuEx returns 0 for no choice

struct Attached {
  HWND owner;
  Program& program;
  Desktop& desktop;
};

POINT keyboard_menu_point(HWND list) {
  const int row =
      static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  RECT place{};
  place.left = LVIR_BOUNDS;
  POINT point{0, 0};
  if (row >= 0 && SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                               reinterpret_cast<LPARAM>(&place)))
    point = {place.left, place.bottom};
  ClientToScreen(list, &point);
  return point;
}

void show_menu(const Attached& attached, POINT screen) {
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return;
  UINT id = kFirstItem;
  for (const ListMenuItem& item : results_menu(attached.program)) {
    const std::wstring text = to_wide(item.text);
    AppendMenuW(menu, MF_STRING | (item.enabled ? MF_ENABLED : MF_GRAYED), id++, text.c_str());
  }
  // The list's window answers the menu; the choice comes back here rather than as a message.
  const UINT chosen = static_cast<UINT>(
      TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN,
                       screen.x, screen.y, attached.owner, nullptr));
  DestroyMenu(menu);
  if (chosen < kFirstItem) return;
  const std::vector<ListMenuItem> items = results_menu(attached.program);
  const std::size_t index = chosen - kFirstItem;
  if (index < items.size())
    run_list_command(attached.program, attached.desktop, items[index].command);
}

bool held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

LRESULT CALLBACK list_proc(HWND list, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                           DWORD_PTR data) {
  auto* attached = reinterpret_cast<Attached*>(data);
  switch (message) {
    case WM_GETDLGCODE:
      // Enter is the list's (it opens the share), not the dialog navigation's.
      if (wparam == VK_RETURN)
        return DefSubclassProc(list, message, wparam, lparam) | DLGC_WANTALLKEYS;
      break;
    case WM_KEYDOWN:
      if (wparam == VK_RETURN) {
        run_list_command(attached->program, attached->desktop, ListCommand::OpenShare);
        return 0;
      }
      if (wparam == VK_APPS) {
        show_menu(*attached, keyboard_menu_point(list));
        return 0;
      }
      break;
    case WM_KEYUP:
      if (wparam == VK_APPS) return 0;  // opened on the press already
      break;
    case WM_SYSKEYDOWN:
      // The list-view passes neither key on as a context menu; F10 alone is the menu bar's.
      if (wparam == VK_F10 && held(VK_SHIFT)) {
        show_menu(*attached, keyboard_menu_point(list));
        return 0;
      }
      break;
    case WM_CHAR:
      // Ctrl+C arrives as its control character, as an edit box takes it.
      if (wparam == 3) {
        run_list_command(attached->program, attached->desktop, ListCommand::CopyLink);
        return 0;
      }
      if (wparam == L'\r') return 0;  // no beep for the Enter that opened the share
      break;
    case WM_CONTEXTMENU: {
      // A right-click, its row already selected by the list-view; (-1, -1) from the keyboard.
      POINT screen{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
      if (lparam == -1) screen = keyboard_menu_point(list);
      show_menu(*attached, screen);
      return 0;
    }
    case WM_NCDESTROY: {
      RemoveWindowSubclass(list, list_proc, kSubclassId);
      std::unique_ptr<Attached> owned(attached);
      break;
    }
    default:
      break;
  }
  return DefSubclassProc(list, message, wparam, lparam);
}

}  // namespace

void attach_list_commands(HWND list, HWND owner, Program& program, Desktop& desktop) {
  auto attached = std::make_unique<Attached>(Attached{owner, program, desktop});
  if (SetWindowSubclass(list, list_proc, kSubclassId, reinterpret_cast<DWORD_PTR>(attached.get())))
    attached.release();
}

}  // namespace orvane::win32
