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

// The save dialog's call, from comdlg32 loaded at the first export rather than at start-up:
// with winspool, which it links, 0.6 MiB that a run without an export never uses. Null when
// the library cannot be loaded.
using SaveDialogCall = BOOL(WINAPI*)(OPENFILENAMEW*);
SaveDialogCall save_dialog_call() {
  static const SaveDialogCall call = []() -> SaveDialogCall {
    HMODULE library = LoadLibraryExW(L"comdlg32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (library == nullptr) return nullptr;
    return reinterpret_cast<SaveDialogCall>(
        reinterpret_cast<void*>(GetProcAddress(library, "GetSaveFileNameW")));
  }();
  return call;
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

std::string WindowsDesktop::choose_save_path(const SaveDialog& request) {
  std::vector<wchar_t> file(32768, L'\0');
  const std::wstring suggested = to_wide(request.suggested_name);
  suggested.copy(file.data(), file.size() - 1);
  const std::wstring title = to_wide(request.title);
  const std::wstring extension = to_wide(request.extension);
  const std::wstring pattern = L"*." + extension;
  // Pairs of a name and its pattern, each ended by a zero, the list by one more (c_str's).
  std::wstring filter;
  for (const std::wstring& part : {to_wide(request.file_type) + L" (" + pattern + L")", pattern,
                                   to_wide(request.all_files) + L" (*.*)", std::wstring(L"*.*")}) {
    filter += part;
    filter += L'\0';
  }
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = m_owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrTitle = title.c_str();
  dialog.lpstrDefExt = extension.c_str();
  dialog.Flags =
      OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  const SaveDialogCall show = save_dialog_call();
  if (show == nullptr || !show(&dialog)) return {};
  return utf8_from_wide(file.data());
}

}  // namespace orvane::win32
