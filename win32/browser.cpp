/*
 * Opens a web address for the hyperlinks. It first tries the shared open_in_browser, and if that
 * fails it runs the command line registered for opening .htm files with the address put into it.
 * The address replaces every %1, %L or %l marker in that command; a command without any marker
 * gets the address appended in quotes.
 */
#include "win32/browser.h"

#include <windows.h>
#include <shlwapi.h>

#include "common/browser.h"
#include "win32/text.h"

namespace orvane::win32 {

namespace {

// The open command registered for HTML documents, with the address for the document.
bool open_with_htm_handler(const std::wstring& address) {
  wchar_t command[4096];
  DWORD size = ARRAYSIZE(command);
  if (FAILED(
          AssocQueryStringW(ASSOCF_NOTRUNCATE, ASSOCSTR_COMMAND, L".htm", L"open", command, &size)))
    return false;
  wchar_t expanded[4096];
  const DWORD length = ExpandEnvironmentStringsW(command, expanded, ARRAYSIZE(expanded));
  std::wstring line = length > 0 && length <= ARRAYSIZE(expanded) ? expanded : command;
  bool placed = false;
  for (const wchar_t* token : {L"%1", L"%L", L"%l"}) {
    // The search resumes after the inserted address, so an address that itself contains a marker
    // is not replaced a second time.
    for (std::size_t at = line.find(token); at != std::wstring::npos;
         at = line.find(token, at + address.size())) {
      line.replace(at, 2, address);
      placed = true;
    }
  }
  if (!placed) line += L" \"" + address + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace

bool open_in_browser_with_fallback(const std::string& address) {
  if (address.empty()) return false;
  return open_in_browser(address) || open_with_htm_handler(to_wide(address));
}

}  // namespace orvane::win32
