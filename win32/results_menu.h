#pragma once

#include <windows.h>

namespace orvane {
class Desktop;
struct Program;
}  // namespace orvane

namespace orvane::win32 {

// Ties the results list's keys and context menu to the list's commands: Enter (and the
// keypad's) opens the selected share, Ctrl+C copies its address, and the context menu (a
// right-click, which selects its row first, Shift+F10 or the Menu key) offers every command
// with the ones that do not apply greyed out. `list` is the list-view; `owner` the window.
void attach_list_commands(HWND list, HWND owner, Program& program, Desktop& desktop);

}  // namespace orvane::win32
