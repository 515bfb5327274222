#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/codepage_system.h"

// The system converter on Windows: MultiByteToWideChar and WideCharToMultiByte. Both are
// asked to fail on what they cannot convert rather than guess, and a failure is redone one
// character at a time, so that each undecodable byte and each unmappable character gets
// the replacement the program's rules give, as with iconv on Linux.

namespace orvane::detail {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;

bool is_high_surrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
bool is_surrogate(char16_t u) { return u >= 0xD800 && u <= 0xDFFF; }

bool known_code_page(int code_page) {
  return code_page == kCodePageUtf8 || (code_page > 0 && code_page <= 0xFFFF &&
                                        IsValidCodePage(static_cast<UINT>(code_page)) != 0);
}

// Decodes `bytes` strictly; false when any byte is invalid.
bool decode_strict(std::string_view bytes, UINT code_page, std::u16string& out) {
  if (bytes.empty()) return true;
  const int size = static_cast<int>(bytes.size());
  const int units =
      MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
  if (units <= 0) return false;
  const std::size_t base = out.size();
  out.resize(base + static_cast<std::size_t>(units));
  const int written = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), size,
                                          reinterpret_cast<wchar_t*>(out.data() + base), units);
  out.resize(base + static_cast<std::size_t>(written > 0 ? written : 0));
  return written == units;
}

// How many bytes the character starting at `bytes[i]` takes, by its first byte alone.
std::size_t character_length(std::string_view bytes, std::size_t i, UINT code_page) {
  const auto b = static_cast<unsigned char>(bytes[i]);
  if (code_page == CP_UTF8) {
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF4) return 4;
    return 1;
  }
  return IsDBCSLeadByteEx(code_page, b) ? 2 : 1;
}

// Encodes `units` strictly; false when any character has no form in the code page.
bool encode_strict(std::u16string_view units, UINT code_page, std::string& out) {
  if (units.empty()) return true;
  const auto* wide = reinterpret_cast<const wchar_t*>(units.data());
  const int size = static_cast<int>(units.size());
  // UTF-8 reports what it cannot encode as an error; the others through the default flag,
  // which UTF-8 must not be given.
  const bool utf8 = code_page == CP_UTF8;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL used_default = FALSE;
  BOOL* used = utf8 ? nullptr : &used_default;
  const int bytes = WideCharToMultiByte(code_page, flags, wide, size, nullptr, 0, nullptr, used);
  if (bytes <= 0 || used_default) return false;
  const std::size_t base = out.size();
  out.resize(base + static_cast<std::size_t>(bytes));
  const int written =
      WideCharToMultiByte(code_page, flags, wide, size, out.data() + base, bytes, nullptr, used);
  out.resize(base + static_cast<std::size_t>(written > 0 ? written : 0));
  return written == bytes && !used_default;
}

}  // namespace

std::vector<char16_t> system_gbk_pairs() {
  std::vector<char16_t> pairs(128 * 256, 0);
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      wchar_t out[2] = {};
      if (MultiByteToWideChar(kCodePageGbk, MB_ERR_INVALID_CHARS, in, 2, out, 2) != 1) continue;
      // Windows gives the user-defined area (AAA1-AFFE, F8A1-FEFE, A140-A7A0) characters of
      // the private use area, where iconv has none: GBK proper does not map these pairs.
      if (out[0] >= 0xE000 && out[0] <= 0xF8FF) continue;
      pairs[(lead - 0x80) * 256 + trail] = static_cast<char16_t>(out[0]);
    }
  }
  return pairs;
}

bool system_decode(std::string_view bytes, int code_page, std::u16string& out) {
  if (!known_code_page(code_page)) return false;
  const auto cp = static_cast<UINT>(code_page);
  const std::size_t base = out.size();
  if (decode_strict(bytes, cp, out)) return true;
  out.resize(base);
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = character_length(bytes, i, cp);
    if (i + length <= bytes.size() && decode_strict(bytes.substr(i, length), cp, out)) {
      i += length;
      continue;
    }
    // Not a character: this byte alone is replaced, the next one starts afresh.
    out.push_back(kReplacement);
    ++i;
  }
  return true;
}

bool system_encode(std::u16string_view units, int code_page, std::string& out) {
  if (!known_code_page(code_page)) return false;
  const auto cp = static_cast<UINT>(code_page);
  const std::size_t base = out.size();
  if (encode_strict(units, cp, out)) return true;
  out.resize(base);
  const bool utf8 = cp == CP_UTF8;
  for (std::size_t i = 0; i < units.size();) {
    std::size_t length = 1;
    if (is_high_surrogate(units[i]) && i + 1 < units.size() && is_low_surrogate(units[i + 1]))
      length = 2;
    const bool lone = length == 1 && is_surrogate(units[i]);
    if (lone || !encode_strict(units.substr(i, length), cp, out))
      out += utf8 ? "\xEF\xBF\xBD" : "?";
    i += length;
  }
  return true;
}

}  // namespace orvane::detail
