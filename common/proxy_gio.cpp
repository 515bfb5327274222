#include "common/proxy.h"

#include <array>
#include <cstring>
#include <string_view>
#include <utility>

#include <gio/gio.h>

namespace orvane::detail {

namespace {

struct Resolver {
  GProxyResolver* gio = nullptr;  // null: libcurl reads the environment itself
  // libproxy's "direct://" may only mean that it did not understand the environment (a
  // proxy without a scheme, all_proxy), which libcurl does; a desktop's own answer is final.
  bool direct_is_final = true;
};

// GIO's own resolver: glib-networking's for GNOME settings, or its libproxy one for the
// environment, KDE and PAC files. Not used when only GIO's stand-in is there (glib-networking
// missing): that one says "direct://" to everything and would hide http_proxy.
const Resolver& desktop_resolver() {
  static const Resolver resolver = [] {
    GProxyResolver* found = g_proxy_resolver_get_default();  // GIO's, for the whole process
    if (found == nullptr) return Resolver{};
    const char* type = G_OBJECT_TYPE_NAME(found);
    if (std::strcmp(type, "GDummyProxyResolver") == 0) return Resolver{};
    return Resolver{found, std::strcmp(type, "GLibproxyResolver") != 0};
  }();
  return resolver;
}

// One of GIO's answers as libcurl spells it; nothing for a kind libcurl cannot use.
std::optional<std::string> for_curl(std::string_view answer) {
  if (answer == "direct://") return std::string();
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
  const Resolver& resolver = desktop_resolver();
  if (resolver.gio == nullptr) return std::nullopt;
  GError* error = nullptr;
  gchar** answers = g_proxy_resolver_lookup(resolver.gio, address.c_str(), nullptr, &error);
  g_clear_error(&error);
  std::optional<std::string> chosen;
  for (gchar** answer = answers; answer != nullptr && *answer != nullptr; ++answer) {
    chosen = for_curl(*answer);
    if (chosen) break;
  }
  g_strfreev(answers);
  // No usable answer, or a failed lookup, goes direct, as does a final "direct://".
  if (!chosen || chosen->empty()) {
    if (!resolver.direct_is_final) return std::nullopt;
    return std::string();
  }
  return chosen;
}

}  // namespace orvane::detail
