#pragma once

#include <string>
#include <string_view>
#include <vector>

// The system converter under the code-page routines: one implementation per platform
// (codepage_iconv.cpp, codepage_win.cpp). The portable part (codepage.cpp) builds the GBK
// tables from it and keeps every rule that is the program's own.

namespace orvane::detail {

// What the system's code page 936 converter gives for each double-byte pair: the unit at
// (lead - 0x80) * 256 + trail for leads 0x81..0xFE, 0 where the converter gives no single
// character. 128 * 256 entries; all zero when the converter is missing.
std::vector<char16_t> system_gbk_pairs();

// Decodes all of `bytes` from `code_page` (never 936, which goes by table), zero bytes
// included; a byte that starts no valid character becomes one U+FFFD and decoding goes on
// with the next byte. False when the system does not know the code page.
bool system_decode(std::string_view bytes, int code_page, std::u16string& out);

// Encodes all of `units` into `code_page` (never 936). A character without a form there
// becomes "?" (a surrogate pair is one character); into UTF-8 a lone surrogate becomes
// U+FFFD. False when the system does not know the code page.
bool system_encode(std::u16string_view units, int code_page, std::string& out);

}  // namespace orvane::detail
