#pragma once

#include <string>

namespace orvane {

// Hands `address` (an http or https address, ASCII) to the system's default handler for
// web addresses, which opens it in the user's default browser. True when the system took
// it. No fallback: the hyperlinks have their own way with one.
bool open_in_browser(const std::string& address);

}  // namespace orvane
