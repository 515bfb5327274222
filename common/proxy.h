#pragma once

#include <optional>
#include <string>

// The desktop's proxy for one request; each platform has its own source for it.

namespace orvane::detail {

// The proxy the desktop would use for `address` (desktop settings, a PAC file, the
// environment), spelled as libcurl's CURLOPT_PROXY takes it. Nothing for a direct connection
// or when the desktop's settings cannot be read here: libcurl's own reading of the
// environment (http_proxy, all_proxy, no_proxy) then applies, as it always did. Nothing too
// when the lookup failed or outlasted the fetch's limits (a stuck PAC runner): the desktop is
// then not asked again for kProxyAnswerLife (common/proxy_lookup.h).
std::optional<std::string> desktop_proxy(const std::string& address);

}  // namespace orvane::detail
