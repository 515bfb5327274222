#include "common/codepage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/address.h"
#include "common/codepage_system.h"
#include "common/gbk_table.h"
#include "common/gbk_text.h"

namespace orvane {
namespace {

constexpr char16_t kReplacementUnit = 0xFFFD;

// The 936 table: index (lead - 0x80) * 256 + trail gives the unit, 0 when unmapped.
std::vector<char16_t> build_to_unicode() {
  std::vector<char16_t> to_unicode = detail::system_gbk_pairs();
  to_unicode.resize(128 * 256, 0);
  for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
    for (unsigned trail = 0; trail <= 0xFF; ++trail) {
      char16_t& unit = to_unicode[(lead - 0x80) * 256 + trail];
      // Leads 0x80 and 0xFF and trails below 0x40 or at 0xFF never map; a pair read as
      // ASCII or as "undecodable" is no GBK character of its own.
      if (lead == 0x80 || lead == 0xFF || trail < 0x40 || trail == 0xFF || trail == 0x7F ||
          unit < 0x80 || unit == kReplacementUnit)
        unit = 0;
    }
  }
  return to_unicode;
}

const std::vector<char16_t>& gbk_to_unicode() {
  static const std::vector<char16_t> table = build_to_unicode();
  return table;
}

// The other way: a unit gives the first two-byte code that reads as it, 0 when GBK has
// none. Made from the first table when first needed (a loop over it, well under a
// millisecond): reading GBK is all a start-up does, and this one is 128 KiB.
const std::vector<std::uint16_t>& gbk_from_unicode() {
  static const std::vector<std::uint16_t> table = [] {
    const std::vector<char16_t>& to_unicode = gbk_to_unicode();
    std::vector<std::uint16_t> from_unicode(65536, 0);
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
      for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
        const char16_t unit = to_unicode[(lead - 0x80) * 256 + trail];
        if (unit != 0 && from_unicode[unit] == 0)
          from_unicode[unit] = static_cast<std::uint16_t>(lead << 8 | trail);
      }
    }
    return from_unicode;
  }();
  return table;
}

std::string units_to_bytes(std::u16string_view units) {
  std::string bytes;
  bytes.reserve(units.size() * 2);
  for (char16_t u : units) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  return bytes;
}

std::u16string bytes_to_units(std::string_view bytes) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    auto u = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                   (static_cast<unsigned char>(bytes[i + 1]) << 8));
    if (u == 0) break;
    units.push_back(u);
  }
  return units;
}

bool is_safe_char(unsigned char b) {
  return b == '-' || b == '.' || (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') ||
         (b >= 'a' && b <= 'z');
}

}  // namespace

namespace gbk {

void append_utf16(std::string_view gbk, std::u16string& out) {
  const std::vector<char16_t>& to_unicode = gbk_to_unicode();
  const auto* s = reinterpret_cast<const unsigned char*>(gbk.data());
  const std::size_t n = gbk.size();
  const std::size_t base = out.size();
  out.resize(base + n);  // never more units than bytes
  char16_t* w = out.data() + base;
  for (std::size_t i = 0; i < n;) {
    unsigned char b = s[i];
    if (b < 0x80) {
      *w++ = b;
      ++i;
    } else if (i + 1 < n) {
      char16_t u = to_unicode[(b - 0x80) * 256 + s[i + 1]];
      *w++ = u ? u : kReplacementUnit;
      i += 2;
    } else {
      *w++ = kReplacementUnit;
      ++i;
    }
  }
  out.resize(static_cast<std::size_t>(w - out.data()));
}

void append_gbk(std::u16string_view units, std::string& out) {
  const std::vector<std::uint16_t>& from_unicode = gbk_from_unicode();
  const std::size_t base = out.size();
  out.resize(base + units.size() * 2);  // at most two bytes a unit
  char* w = out.data() + base;
  for (std::size_t i = 0; i < units.size(); ++i) {
    char16_t u = units[i];
    if (u < 0x80) {
      *w++ = static_cast<char>(u);
      continue;
    }
    // A surrogate pair is one character, and GBK has none of them.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF)
      ++i;
    std::uint16_t code = from_unicode[u];
    if (code == 0 || (u >= 0xD800 && u <= 0xDFFF)) {
      *w++ = '?';
    } else {
      *w++ = static_cast<char>(code >> 8);
      *w++ = static_cast<char>(code & 0xFF);
    }
  }
  out.resize(static_cast<std::size_t>(w - out.data()));
}

}  // namespace gbk

std::string ansi_to_wide(std::string_view text, int code_page) {
  std::string_view t = as_text(text);
  std::u16string units;
  if (code_page == kCodePageGbk)
    gbk::append_utf16(t, units);
  else if (!detail::system_decode(t, code_page, units))
    return {};
  units.push_back(u'\0');
  return units_to_bytes(units);
}

std::string wide_to_ansi(std::string_view utf16le, int code_page) {
  std::u16string units = bytes_to_units(utf16le);
  std::string out;
  if (code_page == kCodePageGbk) {
    gbk::append_gbk(units, out);
    return out;
  }
  if (!detail::system_encode(units, code_page, out)) return {};
  return std::string(as_text(out));
}

void load_gbk_tables() { gbk_to_unicode(); }

std::string gbk_to_utf8(std::string_view gbk) {
  return wide_to_ansi(ansi_to_wide(gbk, kCodePageGbk), kCodePageUtf8);
}

std::string utf8_to_gbk(std::string_view utf8) {
  return wide_to_ansi(ansi_to_wide(utf8, kCodePageUtf8), kCodePageGbk);
}

std::string percent_encode(std::string_view text, bool keep_safe_chars, bool utf8_first) {
  std::string converted;
  std::string_view bytes = as_text(text);
  if (utf8_first) {
    converted = gbk_to_utf8(bytes);
    bytes = converted;
  }
  std::string out;
  out.reserve(bytes.size() * 3);
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (keep_safe_chars && is_safe_char(b))
      out.push_back(c);
    else
      append_percent_encoded(out, b);
  }
  return out;
}

}  // namespace orvane
