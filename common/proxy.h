#pragma once

#include <optional>
#include <string>

// The desktop's proxy for one request; each platform has its own source for it.

namespace orvane::detail {

// The proxy the desktop would use for `address` (environment, desktop settings, a PAC file),
// spelled as libcurl's CURLOPT_PROXY takes it: "" for a direct connection. Nothing when the
// desktop's settings cannot be read here; libcurl's own reading of the environment then applies.
std::optional<std::string> desktop_proxy(const std::string& address);

}  // namespace orvane::detail
