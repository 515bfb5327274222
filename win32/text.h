#pragma once

#include <string>
#include <string_view>

#include "common/program_text.h"

// The core's GBK texts as the UTF-16 that Windows' wide calls take, and back.

namespace orvane::win32 {

std::wstring to_wide(std::string_view gbk);
inline std::wstring to_wide(const ProgramText& text) { return to_wide(text.gbk()); }
std::string from_wide(std::wstring_view wide);
// For what is not GBK text, such as a file's path.
std::string utf8_from_wide(std::wstring_view wide);

}  // namespace orvane::win32
