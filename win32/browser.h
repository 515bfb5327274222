#pragma once

#include <string>

namespace orvane::win32 {

// The hyperlinks' way to the browser: the default handler for web addresses, and when that
// fails the open command registered for HTML documents. `address` is GBK; false when
// neither took it.
bool open_in_browser_with_fallback(const std::string& address);

}  // namespace orvane::win32
