#pragma once

#include <string>

namespace orvane::win32 {

// Every message to the user: no owner, modal for every window of the program, OK only, no
// icon, titled as the window definition says. Returns when the box is closed.
void show_message(const std::string& gbk_text);

}  // namespace orvane::win32
