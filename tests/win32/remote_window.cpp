/*
 * Reads and drives windows of another process for the tests. Text crosses between UTF-16 and GBK
 * or UTF-8 as little-endian byte strings through the codepage routines. Queries go out with a
 * timed SendMessageTimeoutW, while clicks and keys are posted to the target's queue. List-view
 * messages that carry a pointer need memory in the target process, so each RemoteList call
 * allocates a RemoteBuffer there, writes the structure in, sends the message, reads the answer
 * back, and frees the buffer when it returns. RemoteList and RemoteBuffer borrow the process
 * handle and never close it.
 */
#include "tests/win32/remote_window.h"

#include <commctrl.h>

#include <thread>

#include "common/codepage.h"

namespace orvane::test::win32 {

namespace {

// A window busy in a fetch answers late; one that does not answer at all fails the read.
constexpr UINT kAnswerMs = 5000;

// Pairs bytes low first; an odd last byte is dropped by the division. Trailing NULs are trimmed,
// so the bytes 41 00 42 00 00 00 give L"AB".
std::wstring from_utf16le(const std::string& bytes) {
  std::wstring text(bytes.size() / 2, L'\0');
  for (std::size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

// A timeout, a hung window or a failed send all return 0, so callers cannot tell them from a real
// answer of 0 and treat 0 as empty or none.
LRESULT send(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(window, message, wparam, lparam, SMTO_ABORTIFHUNG, kAnswerMs, &result))
    return 0;
  return static_cast<LRESULT>(result);
}

}  // namespace

std::wstring from_gbk(std::string_view gbk) {
  return from_utf16le(ansi_to_wide(gbk, kCodePageGbk));
}

std::wstring from_utf8(std::string_view utf8) {
  return from_utf16le(ansi_to_wide(utf8, kCodePageUtf8));
}

// Splits each UTF-16 unit low byte first, so U+4E2D becomes the bytes 2D 4E, which is the byte
// form that wide_to_ansi takes here.
std::string to_utf8(std::wstring_view text) {
  std::string bytes;
  for (wchar_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>((unit >> 8) & 0xFF);
  }
  return wide_to_ansi(bytes, kCodePageUtf8);
}

// After the deadline `done` is asked once more, so a condition reached during the last 20 ms sleep
// still counts as met.
bool wait_until(const std::function<bool()>& done, Millis timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return done();
    std::this_thread::sleep_for(Millis(20));
  }
  return true;
}

std::wstring class_name(HWND window) {
  wchar_t name[256] = {};
  // GetClassNameW returns 0 on failure; clamping keeps the string constructor from getting a
  // negative length.
  const int length = GetClassNameW(window, name, 256);
  return std::wstring(name, length > 0 ? length : 0);
}

std::wstring window_text(HWND window) {
  // The extra character leaves room for the NUL that WM_GETTEXT writes. The copied count excludes
  // it, and if either send times out the result is empty.
  const auto length = send(window, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const auto copied = send(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(copied));
  return text;
}

RECT rect_in(HWND window, HWND parent) {
  RECT rect{};
  GetWindowRect(window, &rect);
  // The RECT is treated as two POINTs, top-left and bottom-right, and both are mapped from screen
  // coordinates to `parent`'s client area.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

LONG style(HWND window) { return GetWindowLongW(window, GWL_STYLE); }
LONG ex_style(HWND window) { return GetWindowLongW(window, GWL_EXSTYLE); }

std::vector<HWND> descendants(HWND parent) {
  std::vector<HWND> found;
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM list) {
        // The vector comes through LPARAM because a captureless lambda is needed to convert to the
        // enumeration callback type.
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

std::vector<HWND> top_level_windows(DWORD process_id) {
  struct Search {
    DWORD process_id;
    std::vector<HWND> found;
  } search{process_id, {}};
  EnumWindows(
      [](HWND window, LPARAM data) {
        auto* search = reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == search->process_id) search->found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

LPARAM screen_point(HWND window, POINT client) {
  ClientToScreen(window, &client);
  return MAKELPARAM(client.x, client.y);
}

LPARAM client_point(POINT client) { return MAKELPARAM(client.x, client.y); }

POINT centre_of(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  // A client rectangle always starts at 0,0, so halving right and bottom gives the centre: a 200
  // by 30 client area gives (100, 15).
  return {rect.right / 2, rect.bottom / 2};
}

void post_click(HWND window, POINT client) {
  PostMessageW(window, WM_MOUSEMOVE, 0, client_point(client));
  PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, client_point(client));
  PostMessageW(window, WM_LBUTTONUP, 0, client_point(client));
}

namespace {

void post_press(HWND window, UINT down, UINT up, UINT virtual_key, LPARAM flags) {
  // Standard keystroke lParam layout: the scan code sits in bits 16 to 23 and a repeat count of 1
  // in the low word. On release, bits 30 and 31 (previous state down, key going up) are also set.
  const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(virtual_key, MAPVK_VK_TO_VSC)) << 16;
  PostMessageW(window, down, virtual_key, scan | flags | 1);
  PostMessageW(window, up, virtual_key, scan | flags | 1 | (LPARAM{3} << 30));
}

}  // namespace

void post_key(HWND window, UINT virtual_key) {
  post_press(window, WM_KEYDOWN, WM_KEYUP, virtual_key, 0);
}

void post_alt_key(HWND window, UINT virtual_key) {
  post_press(window, WM_SYSKEYDOWN, WM_SYSKEYUP, virtual_key, LPARAM{1} << 29);
}

Pixels capture(RECT area) {
  Pixels p{area.right - area.left, area.bottom - area.top, {}};
  p.bgr.resize(std::size_t(p.width) * std::size_t(p.height));
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  // A negative height makes the DIB top-down, so row 0 is the screen's top row. At 32 bits per
  // pixel, each pixel is one uint32.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), p.width, -p.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap != nullptr) {
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, p.width, p.height, screen, area.left, area.top, SRCCOPY);
    // Waits for the pending BitBlt to finish before the section's bits are read directly.
    GdiFlush();
    const auto* source = static_cast<const std::uint32_t*>(bits);
    // Drops the unused top byte so pixels compare as 0x00RRGGBB, like decoded files.
    for (std::size_t i = 0; i < p.bgr.size(); ++i) p.bgr[i] = source[i] & 0xFFFFFFu;
    SelectObject(memory, previous);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return p;
}

// VirtualAllocEx gives null on failure; valid() reports it, and write and read then return false.
RemoteBuffer::RemoteBuffer(HANDLE process, std::size_t size)
    : m_process(process),
      m_address(VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {}

RemoteBuffer::~RemoteBuffer() {
  if (m_address) VirtualFreeEx(m_process, m_address, 0, MEM_RELEASE);
}

// Succeeds only when every byte was transferred. The caller keeps offset plus size within the
// allocated size.
bool RemoteBuffer::write(const void* data, std::size_t size, std::size_t offset) {
  SIZE_T done = 0;
  return m_address && WriteProcessMemory(m_process, address() + offset, data, size, &done) &&
         done == size;
}

bool RemoteBuffer::read(void* data, std::size_t size, std::size_t offset) const {
  SIZE_T done = 0;
  return m_address && ReadProcessMemory(m_process, address() + offset, data, size, &done) &&
         done == size;
}

int RemoteList::row_count() const { return static_cast<int>(send(m_list, LVM_GETITEMCOUNT, 0, 0)); }

int RemoteList::column_count() const {
  // The column count comes from the list's header control; without a header the result is 0.
  const auto header = reinterpret_cast<HWND>(send(m_list, LVM_GETHEADER, 0, 0));
  return header ? static_cast<int>(send(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

int RemoteList::column_width(int column) const {
  return static_cast<int>(send(m_list, LVM_GETCOLUMNWIDTH, column, 0));
}

// The item structure and its text buffer side by side in the other process; the list copies
// the text into the buffer and returns its length.
std::wstring RemoteList::cell(int row, int column) const {
  // If the text does not fit in 1024 characters, only what fits is copied.
  constexpr std::size_t kChars = 1024;
  RemoteBuffer remote(m_process, sizeof(LVITEMW) + kChars * sizeof(wchar_t));
  LVITEMW item{};
  item.iSubItem = column;
  item.cchTextMax = kChars;
  item.pszText = reinterpret_cast<LPWSTR>(remote.address() + sizeof item);
  if (!remote.write(&item, sizeof item)) return L"<unreadable>";
  // The returned length excludes the NUL: for "rar" it is 3, and 6 bytes are read just after the
  // structure. A timeout yields 0 and an empty cell.
  const auto length =
      send(m_list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(remote.address()));
  std::wstring text(static_cast<std::size_t>(length), L'\0');
  if (length > 0 && !remote.read(text.data(), text.size() * sizeof(wchar_t), sizeof item))
    return L"<unreadable>";
  return text;
}

std::wstring RemoteList::column_title(int column) const {
  constexpr std::size_t kChars = 256;
  RemoteBuffer remote(m_process, sizeof(LVCOLUMNW) + kChars * sizeof(wchar_t));
  LVCOLUMNW info{};
  info.mask = LVCF_TEXT;
  info.cchTextMax = kChars;
  info.pszText = reinterpret_cast<LPWSTR>(remote.address() + sizeof info);
  if (!remote.write(&info, sizeof info)) return L"<unreadable>";
  // LVM_GETCOLUMNW answers FALSE for a column that does not exist.
  if (!send(m_list, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(remote.address())))
    return L"<no column>";
  // No length comes back, so the whole buffer is read and then cut at the first NUL.
  std::wstring text(kChars, L'\0');
  if (!remote.read(text.data(), text.size() * sizeof(wchar_t), sizeof info)) return L"<unreadable>";
  text.resize(text.find(L'\0'));
  return text;
}

RECT RemoteList::row_rect(int row) const {
  RECT rect{};
  // On input, LVM_GETITEMRECT takes the wanted portion in `left`, so the value must be in the
  // buffer before the send; the answer then overwrites it.
  rect.left = LVIR_BOUNDS;
  RemoteBuffer remote(m_process, sizeof rect);
  if (!remote.write(&rect, sizeof rect) ||
      !send(m_list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(remote.address())) ||
      !remote.read(&rect, sizeof rect))
    return RECT{};
  return rect;
}

bool RemoteList::select(int row) const {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  RemoteBuffer remote(m_process, sizeof item);
  // Every row cleared (-1), then the one selected.
  if (!remote.write(&item, sizeof item) || !send(m_list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                                                 reinterpret_cast<LPARAM>(remote.address())))
    return false;
  // The same structure with the state bits now set selects and focuses the single row.
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  return remote.write(&item, sizeof item) &&
         send(m_list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(remote.address()));
}

int RemoteList::selected_row() const {
  // A start of -1 searches from the first row; the answer is -1 when no row is selected.
  return static_cast<int>(
      send(m_list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0)));
}

int RemoteList::string_width(std::wstring_view text) const {
  // The copy supplies the terminating NUL that the remote string needs.
  const std::wstring terminated(text);
  const std::size_t size = (terminated.size() + 1) * sizeof(wchar_t);
  RemoteBuffer remote(m_process, size);
  if (!remote.write(terminated.c_str(), size)) return 0;
  return static_cast<int>(
      send(m_list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(remote.address())));
}

std::vector<std::vector<std::wstring>> RemoteList::rows(int columns) const {
  // The row count is read once, so rows added while the cells are read are left out. Each cell
  // allocates and frees its own remote buffer.
  std::vector<std::vector<std::wstring>> all(static_cast<std::size_t>(row_count()));
  for (std::size_t row = 0; row < all.size(); ++row)
    for (int column = 0; column < columns; ++column)
      all[row].push_back(cell(static_cast<int>(row), column));
  return all;
}

}  // namespace orvane::test::win32
