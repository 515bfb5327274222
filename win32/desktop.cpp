#include "win32/desktop.h"

#include <cstring>
#include <vector>

#include <commdlg.h>

#include "win32/text.h"

namespace orvane::win32 {

namespace {

std::wstring with_crlf(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    if (c == L'\n') out += L'\r';
    out += c;
  }
  return out;
}

// Another program may hold the clipboard for a moment (a clipboard manager reading it).
bool open_clipboard(HWND owner) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (OpenClipboard(owner)) return true;
    Sleep(10);
  }
  return false;
}

}  // namespace

bool WindowsDesktop::copy_text(const std::string& text) {
  const std::wstring wide = with_crlf(to_wide(text));
  const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (memory == nullptr) return false;
  void* target = GlobalLock(memory);
  if (target == nullptr) {
    GlobalFree(memory);
    return false;
  }
  std::memcpy(target, wide.c_str(), bytes);
  GlobalUnlock(memory);
  if (!open_clipboard(m_owner)) {
    GlobalFree(memory);
    return false;
  }
  // Plain text only; the system offers it as CF_TEXT too.
  EmptyClipboard();
  const bool placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  CloseClipboard();
  if (!placed) GlobalFree(memory);  // the clipboard owns it only once placed
  return placed;
}

std::string WindowsDesktop::choose_save_path(const std::string& suggested_name) {
  std::vector<wchar_t> file(32768, L'\0');
  const std::wstring suggested = to_wide(suggested_name);
  suggested.copy(file.data(), file.size() - 1);
  static const wchar_t kFilter[] = L"CSV 文件 (*.csv)\0*.csv\0所有文件 (*.*)\0*.*\0";
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = m_owner;
  dialog.lpstrFilter = kFilter;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrTitle = L"导出列表";
  dialog.lpstrDefExt = L"csv";
  dialog.Flags =
      OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  if (!GetSaveFileNameW(&dialog)) return {};
  return utf8_from_wide(file.data());
}

}  // namespace orvane::win32
