/*
 * Converts the UTF-8 path to UTF-16, creates or empties the file with no sharing, and writes the
 * bytes in pieces through Win32 calls.
 */
#include <windows.h>

#include <algorithm>
#include <string>

#include "common/whole_file.h"

namespace orvane {

bool write_whole_file(const std::string& utf8_path, const std::string& bytes) {
  // This first call only measures the path. Invalid UTF-8 or an empty path gives zero units, and
  // the write is refused.
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8_path.data(),
                                        static_cast<int>(utf8_path.size()), nullptr, 0);
  if (units <= 0) return false;
  std::wstring path(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8_path.data(),
                      static_cast<int>(utf8_path.size()), path.data(), units);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool written = true;
  for (std::size_t at = 0; written && at < bytes.size();) {
    // Pieces of at most 1 MiB keep each count within a DWORD: 2.5 MiB goes out as 1, 1 and 0.5
    // MiB.
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - at, 1u << 20));
    DWORD done = 0;
    written = WriteFile(file, bytes.data() + at, piece, &done, nullptr) && done == piece;
    at += done;
  }
  return CloseHandle(file) && written;
}

}  // namespace orvane
