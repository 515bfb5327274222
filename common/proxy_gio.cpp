#include "common/proxy.h"

#include <array>
#include <cstring>
#include <string_view>
#include <utility>

#include <gio/gio.h>

#include "common/fetch.h"
#include "common/proxy_lookup.h"

namespace orvane::detail {

namespace {

// GIO's own resolver: glib-networking's for GNOME settings, or its libproxy one for the
// environment, KDE and PAC files. Null when only GIO's stand-in is there (glib-networking
// missing): that one says "direct://" to everything.
GProxyResolver* desktop_resolver() {
  static GProxyResolver* const resolver = []() -> GProxyResolver* {
    GProxyResolver* found = g_proxy_resolver_get_default();  // GIO's, for the whole process
    if (found == nullptr || std::strcmp(G_OBJECT_TYPE_NAME(found), "GDummyProxyResolver") == 0)
      return nullptr;
    return found;
  }();
  return resolver;
}

// One of GIO's proxies as libcurl spells it; nothing for a kind libcurl cannot use.
std::optional<std::string> for_curl(std::string_view answer) {
  const std::size_t colon = answer.find("://");
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view scheme = answer.substr(0, colon);
  // GIO's SOCKS5 client lets the proxy resolve names; libcurl does that as "socks5h".
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kSchemes{{
      {"http", "http"},
      {"https", "https"},
      {"socks", "socks5h"},
      {"socks5", "socks5h"},
      {"socks4a", "socks4a"},
      {"socks4", "socks4"},
  }};
  for (const auto& [gio, curl] : kSchemes) {
    if (scheme == gio) return std::string(curl) + std::string(answer.substr(colon));
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> desktop_proxy(const std::string& address) {
  GProxyResolver* resolver = desktop_resolver();
  if (resolver == nullptr) return std::nullopt;
  // GIO's lookup is synchronous and may wait for a PAC runner: measured, GNOME's resolver in
  // "automatic" mode with its runner stuck took 25 s, for every request. It runs bounded, and
  // a failed lookup is left alone for a while. A good answer is not kept: GIO's own are
  // immediate, and a change of the desktop's setting applies at once.
  static ProxyLookups<std::string> lookups;
  const std::optional<std::string> found = lookups.find(
      "desktop", address, proxy_lookup_wait(fetch_limits()), false,
      [resolver, address]() -> std::optional<std::string> {
        GError* error = nullptr;
        gchar** answers = g_proxy_resolver_lookup(resolver, address.c_str(), nullptr, &error);
        g_clear_error(&error);
        if (answers == nullptr) return std::nullopt;
        std::string chosen;  // empty: no proxy of the desktop's
        for (gchar** answer = answers; *answer != nullptr; ++answer) {
          // "direct://" (or no usable proxy) is left to libcurl's own reading of the
          // environment: libproxy understands neither all_proxy nor a proxy written without a
          // scheme, and a GNOME desktop left at "no proxy" should not undo an http_proxy set
          // for the program.
          if (std::strcmp(*answer, "direct://") == 0) break;
          if (const std::optional<std::string> usable = for_curl(*answer)) {
            chosen = *usable;
            break;
          }
        }
        g_strfreev(answers);
        return chosen;
      });
  if (!found || found->empty()) return std::nullopt;
  return found;
}

}  // namespace orvane::detail
