#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Reading and driving another process's windows, as a screen reader or a test robot does:
// messages for what a window answers itself, and the other process's memory for the
// list-view messages that pass a structure.

namespace orvane::test::win32 {

using Millis = std::chrono::milliseconds;

// UTF-16 from the program's GBK texts and from UTF-8 literals in the tests.
std::wstring from_gbk(std::string_view gbk);
std::wstring from_utf8(std::string_view utf8);
std::string to_utf8(std::wstring_view text);  // for failure messages

// Polls `done` every 20 ms until it holds or `timeout` has passed; true when it held.
bool wait_until(const std::function<bool()>& done, Millis timeout = Millis(20000));

std::wstring class_name(HWND window);
// WM_GETTEXT, answered by the window itself (GetWindowTextW reads "" from another
// process's EDIT). Empty when the window does not answer within a few seconds.
std::wstring window_text(HWND window);
// The window's rectangle in `parent`'s client coordinates.
RECT rect_in(HWND window, HWND parent);
LONG style(HWND window);
LONG ex_style(HWND window);

// The children of `parent` (all descendants), in the order EnumChildWindows gives.
std::vector<HWND> descendants(HWND parent);
// Top-level windows of a process, visible or not.
std::vector<HWND> top_level_windows(DWORD process_id);

// Screen coordinates packed for WM_NCHITTEST; client ones for the mouse messages.
LPARAM screen_point(HWND window, POINT client);
LPARAM client_point(POINT client);
POINT centre_of(HWND window);  // in its own client coordinates

// A posted left-button press and release at a point of the window's client area.
void post_click(HWND window, POINT client);
// A posted key press (WM_KEYDOWN, WM_KEYUP) with the scan code in lParam; the program's
// message loop turns it into characters as it does for the keyboard.
void post_key(HWND window, UINT virtual_key);
// The same with Alt held: WM_SYSKEYDOWN and WM_SYSKEYUP, the context bit set.
void post_alt_key(HWND window, UINT virtual_key);

// Pixels as the screen shows them.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> bgr;  // 0x00RRGGBB, rows top down
  std::uint32_t at(int x, int y) const { return bgr[std::size_t(y) * std::size_t(width) + x]; }
};

// The screen's pixels in `area` (screen coordinates).
Pixels capture(RECT area);

// Memory in another process for the messages that pass a pointer.
class RemoteBuffer {
 public:
  RemoteBuffer(HANDLE process, std::size_t size);
  ~RemoteBuffer();
  RemoteBuffer(const RemoteBuffer&) = delete;
  RemoteBuffer& operator=(const RemoteBuffer&) = delete;

  bool valid() const { return m_address != nullptr; }
  char* address() const { return static_cast<char*>(m_address); }
  bool write(const void* data, std::size_t size, std::size_t offset = 0);
  bool read(void* data, std::size_t size, std::size_t offset = 0) const;

 private:
  HANDLE m_process;
  void* m_address = nullptr;
};

// A SysListView32 of another process.
class RemoteList {
 public:
  RemoteList(HWND list, HANDLE process) : m_list(list), m_process(process) {}

  int row_count() const;
  int column_count() const;
  int column_width(int column) const;
  std::wstring cell(int row, int column) const;
  std::wstring column_title(int column) const;
  // The row's bounds in the list's client coordinates; empty when it has none.
  RECT row_rect(int row) const;
  // Selects `row` alone, as a click on it does.
  bool select(int row) const;
  int selected_row() const;  // -1 for none
  // The width of `text` in the list's font (LVM_GETSTRINGWIDTHW); 0 when it cannot tell.
  int string_width(std::wstring_view text) const;
  // Every cell of every row, columns 0 to `columns` - 1.
  std::vector<std::vector<std::wstring>> rows(int columns) const;

 private:
  HWND m_list;
  HANDLE m_process;
};

}  // namespace orvane::test::win32
