#include "common/proxy.h"

#include <dlfcn.h>
#include <unistd.h>
#include <sys/stat.h>

#include <array>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include <gio/gio.h>

#include "common/fetch.h"
#include "common/library_call.h"
#include "common/proxy_lookup.h"

namespace orvane::detail {

namespace {

// Whether GIO could answer anything but "direct://" here. Its resolvers read the desktop's
// settings only inside a desktop session (GNOME's, KDE's); libproxy reads the proxy
// variables, the system-wide file and modules a variable may add; a variable may pick the
// resolver. Without any of these, measured, libproxy answers "direct://" without a look at
// the network, and GIO with the modules it loads for that answer would hold 3.3 MiB for the
// process's whole life.
bool proxy_settings_possible() {
  static constexpr std::array<std::string_view, 7> kSettingNames{
      "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",     "GNOME_DESKTOP_SESSION_ID",
      "KDE_FULL_SESSION",    "KDE_SESSION_VERSION", "GIO_USE_PROXY_RESOLVER",
      "PX_MODULE_PATH"};
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view variable(*entry);
    const std::size_t equals = variable.find('=');
    if (equals == std::string_view::npos || equals + 1 == variable.size()) continue;  // empty
    const std::string_view name = variable.substr(0, equals);
    for (const std::string_view setting : kSettingNames)
      if (name == setting) return true;
    // http_proxy, HTTPS_PROXY, ftp_proxy, all_proxy...; no_proxy alone names no proxy.
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.ends_with("_proxy") && lower != "no_proxy") return true;
  }
  struct stat system_file {};
  return ::stat("/etc/sysconfig/proxy", &system_file) == 0;
}

// GIO's calls, from libgio opened at run time: only a process that may have a proxy setting
// loads it.
struct Gio {
  decltype(&g_proxy_resolver_get_default) get_default = nullptr;
  decltype(&g_proxy_resolver_lookup) lookup = nullptr;
  decltype(&g_type_name_from_instance) type_name = nullptr;
  decltype(&g_error_free) error_free = nullptr;
  decltype(&g_strfreev) strfreev = nullptr;
  GProxyResolver* resolver = nullptr;
};

// GIO's own resolver: glib-networking's for GNOME settings, or its libproxy one for the
// environment, KDE and PAC files. Null when only GIO's stand-in is there (glib-networking
// missing): that one says "direct://" to everything. Null too, and GIO not loaded, while no
// proxy setting is possible; asked again at the next lookup.
const Gio* desktop_resolver() {
  static std::mutex mutex;
  static bool tried = false;
  static Gio gio;
  std::lock_guard lock(mutex);
  if (tried) return gio.resolver != nullptr ? &gio : nullptr;
  if (!proxy_settings_possible()) return nullptr;
  tried = true;
  void* library = ::dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr || !find_call(library, "g_proxy_resolver_get_default", gio.get_default) ||
      !find_call(library, "g_proxy_resolver_lookup", gio.lookup) ||
      !find_call(library, "g_type_name_from_instance", gio.type_name) ||
      !find_call(library, "g_error_free", gio.error_free) ||
      !find_call(library, "g_strfreev", gio.strfreev))
    return nullptr;
  GProxyResolver* found = gio.get_default();  // GIO's, for the whole process
  if (found == nullptr || std::strcmp(gio.type_name(reinterpret_cast<GTypeInstance*>(found)),
                                      "GDummyProxyResolver") == 0)
    return nullptr;
  gio.resolver = found;
  return &gio;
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
  const Gio* gio = desktop_resolver();
  if (gio == nullptr) return std::nullopt;
  // GIO's lookup is synchronous and may wait for a PAC runner: measured, GNOME's resolver in
  // "automatic" mode with its runner stuck took 25 s, for every request. It runs bounded, and
  // a failed lookup is left alone for a while. A good answer is not kept: GIO's own are
  // immediate, and a change of the desktop's setting applies at once.
  static ProxyLookups<std::string> lookups;
  const std::optional<std::string> found =
      lookups.find("desktop", address, proxy_lookup_wait(fetch_limits()), false,
                   [gio, address]() -> std::optional<std::string> {
                     GError* error = nullptr;
                     gchar** answers = gio->lookup(gio->resolver, address.c_str(), nullptr, &error);
                     if (error != nullptr) gio->error_free(error);
                     if (answers == nullptr) return std::nullopt;
                     std::string chosen;  // empty: no proxy of the desktop's
                     for (gchar** answer = answers; *answer != nullptr; ++answer) {
                       // "direct://" (or no usable proxy) is left to libcurl's own reading of the
                       // environment: libproxy understands neither all_proxy nor a proxy written
                       // without a scheme, and a GNOME desktop left at "no proxy" should not undo
                       // an http_proxy set for the program.
                       if (std::strcmp(*answer, "direct://") == 0) break;
                       if (const std::optional<std::string> usable = for_curl(*answer)) {
                         chosen = *usable;
                         break;
                       }
                     }
                     gio->strfreev(answers);
                     return chosen;
                   });
  if (!found || found->empty()) return std::nullopt;
  return found;
}

}  // namespace orvane::detail
