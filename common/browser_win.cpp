/*
 * Widens a UTF-8 address to UTF-16 and hands it to the Windows shell's "open" verb, reporting
 * whether the shell accepted it.
 */
#include "common/browser.h"

#include <string>

#include <windows.h>
#include <shellapi.h>

namespace orvane {

bool open_in_browser(const std::string& address) {
  if (address.empty()) return false;
  // The first call, with no buffer, only counts units; empty output or invalid UTF-8 gives 0.
  const int units =
      MultiByteToWideChar(CP_UTF8, 0, address.data(), static_cast<int>(address.size()), nullptr, 0);
  if (units <= 0) return false;
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, address.data(), static_cast<int>(address.size()), wide.data(),
                      units);
  // Above 32 is success; the handler's window shown and activated where it was.
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

}  // namespace orvane
