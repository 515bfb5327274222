/*
 * Converts between GBK bytes and wide strings through the codepage helpers, which carry UTF-16 as
 * little-endian byte pairs in a std::string; these functions pack and unpack those pairs.
 */
#include "win32/text.h"

#include "common/codepage.h"

namespace orvane::win32 {

std::wstring to_wide(std::string_view gbk) {
  const std::string units = ansi_to_wide(gbk, kCodePageGbk);
  // Ends with one zero unit, which the wide string keeps out of its length.
  const std::size_t count = units.size() / 2 - (units.size() >= 2 ? 1 : 0);
  std::wstring wide(count, L'\0');
  for (std::size_t i = 0; i < count; ++i) {
    // The even byte is the low half and the odd byte the high half of each unit.
    wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(units[2 * i]) |
                                   static_cast<unsigned char>(units[2 * i + 1]) << 8);
  }
  return wide;
}

namespace {

std::string utf16le_bytes(std::wstring_view wide) {
  std::string units;
  units.reserve(wide.size() * 2);
  for (wchar_t unit : wide) {
    units.push_back(static_cast<char>(unit & 0xFF));
    units.push_back(static_cast<char>((unit >> 8) & 0xFF));
  }
  return units;
}

}  // namespace

std::string from_wide(std::wstring_view wide) {
  return wide_to_ansi(utf16le_bytes(wide), kCodePageGbk);
}

std::string utf8_from_wide(std::wstring_view wide) {
  return wide_to_ansi(utf16le_bytes(wide), kCodePageUtf8);
}

}  // namespace orvane::win32
