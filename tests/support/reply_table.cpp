/*
 * Answers two platform questions the reply table depends on: whether a Windows build runs under
 * Wine, and whether fetch checks chunked bodies.
 */
#include "tests/support/reply_table.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace orvane::test {

bool running_under_wine() {
#ifdef _WIN32
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  // Wine's ntdll exports wine_get_version and Windows' does not, so finding that export identifies
  // Wine.
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

// Fixed per build: true for the libcurl build, false for the Windows build.
bool fetch_checks_chunks() {
#ifdef _WIN32
  return false;
#else
  return true;
#endif
}

}  // namespace orvane::test
