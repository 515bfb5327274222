// The proxy each request takes: the desktop's setting when there is one (a throwaway GNOME
// settings store here), else http_proxy and no_proxy as before, also when GIO has no resolver
// module. The resolver is chosen once per process, so ctest runs each suite on its own.
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gio/gio.h>
#include <gtest/gtest.h>

#include "common/fetch.h"
#include "tests/support/scripted_server.h"

namespace orvane {
namespace {

namespace Reply = test::Reply;
using test::ScriptedServer;

// A name that never resolves: only a proxy can answer for it.
const std::string kOrigin = "http://some-unresolvable-host.invalid/x";

// Sets (or, with nullopt, removes) a variable and puts the old value back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

// Servers for one case: the proxy that should be used, one that should not, and a loopback
// origin for the requests that go direct.
struct Servers {
  ScriptedServer proxy;
  ScriptedServer other_proxy;
  ScriptedServer origin;
  Servers() {
    proxy.set_default(Reply::ok("via proxy"));
    other_proxy.set_default(Reply::ok("via the other proxy"));
    origin.set_default(Reply::ok("direct"));
  }
  bool up() const { return proxy.port() && other_proxy.port() && origin.port(); }
};

// Everything a desktop session sets that would pick a desktop's settings.
void leave_no_desktop() {
  for (const char* name :
       {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "GNOME_DESKTOP_SESSION_ID", "KDE_FULL_SESSION"})
    ::unsetenv(name);
}

// ---- A GNOME session whose proxy setting names a loopback proxy

class DesktopSession : public ::testing::Test {
 protected:
  void SetUp() override {
    leave_no_desktop();
    char pattern[] = "/tmp/orvane-proxy-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_config = pattern;
    // Before the first lookup of the process: GIO reads these once.
    ::setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
    ::setenv("GSETTINGS_BACKEND", "keyfile", 1);
    ::setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
  }
  void TearDown() override {
    std::error_code ignored;
    if (!m_config.empty()) std::filesystem::remove_all(m_config, ignored);
  }

  static void gsettings(const std::string& arguments) {
    ASSERT_EQ(std::system("command -v gsettings >/dev/null"), 0)
        << "gsettings is missing: install libglib2.0-bin (./dev installs it)";
    const std::string command = "gsettings set " + arguments;
    ASSERT_EQ(std::system(command.c_str()), 0)
        << command << " failed: is gsettings-desktop-schemas installed?";
  }

  std::string m_config;
};

using DesktopProxy = DesktopSession;

TEST_F(DesktopProxy, SettingRoutesRequestsAndItsExceptionsGoDirect) {
  Servers s;
  ASSERT_TRUE(s.up());
  gsettings("org.gnome.system.proxy mode manual");
  gsettings("org.gnome.system.proxy.http host 127.0.0.1");
  gsettings("org.gnome.system.proxy.http port " + std::to_string(s.proxy.port()));
  gsettings("org.gnome.system.proxy ignore-hosts \"['127.0.0.0/8']\"");
  ScopedEnv no_proxy("no_proxy", std::nullopt);
  ScopedEnv no_proxy_upper("NO_PROXY", std::nullopt);
  {
    // The desktop's proxy wins over one the environment names.
    ScopedEnv http_proxy("http_proxy", s.other_proxy.base_url());
    EXPECT_EQ(fetch_page_text(kOrigin), "via proxy");
    ASSERT_EQ(s.proxy.requests().size(), 1u);
    EXPECT_EQ(s.proxy.requests()[0].target, kOrigin);  // absolute form, as to a proxy
    EXPECT_TRUE(s.other_proxy.requests().empty());
  }
  // An address the setting exempts goes direct.
  ScopedEnv http_proxy("http_proxy", std::nullopt);
  EXPECT_EQ(fetch_page_text(s.origin.base_url() + "/x"), "direct");
  EXPECT_EQ(s.origin.requests().size(), 1u);
  EXPECT_EQ(s.proxy.requests().size(), 1u);
}

// GNOME set to find the proxy automatically, with its PAC runner stuck (as glib-pacrunner is
// while it downloads a script from a server that never answers): GIO's lookup waits 25 s for
// every request. The fetch waits no longer than its limits allow, goes direct, and does not
// ask the desktop again for the next request.
class StalledPacRunner {
 public:
  StalledPacRunner() : m_context(g_main_context_new()), m_loop(g_main_loop_new(m_context, FALSE)) {
    m_thread = std::thread([this] { serve(); });
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_owned || m_failed; });
  }
  ~StalledPacRunner() {
    g_main_loop_quit(m_loop);
    m_thread.join();
    for (GDBusMethodInvocation* call : m_calls) g_object_unref(call);
    g_main_loop_unref(m_loop);
    g_main_context_unref(m_context);
  }
  StalledPacRunner(const StalledPacRunner&) = delete;
  StalledPacRunner& operator=(const StalledPacRunner&) = delete;

  bool owned() {
    std::lock_guard lock(m_mutex);
    return m_owned;
  }
  std::size_t lookups() {
    std::lock_guard lock(m_mutex);
    return m_calls.size();
  }

 private:
  static constexpr char kInterface[] =
      "<node><interface name='org.gtk.GLib.PACRunner'><method name='Lookup'>"
      "<arg type='s' name='pac_url' direction='in'/>"
      "<arg type='s' name='lookup_url' direction='in'/>"
      "<arg type='as' name='proxies' direction='out'/></method></interface></node>";

  void serve() {
    g_main_context_push_thread_default(m_context);
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kInterface, nullptr);
    static const GDBusInterfaceVTable kTable{&StalledPacRunner::on_call, nullptr, nullptr, {}};
    if (bus != nullptr && info != nullptr &&
        g_dbus_connection_register_object(bus, "/org/gtk/GLib/PACRunner", info->interfaces[0],
                                          &kTable, this, nullptr, nullptr) != 0) {
      g_bus_own_name_on_connection(bus, "org.gtk.GLib.PACRunner", G_BUS_NAME_OWNER_FLAGS_NONE,
                                   &StalledPacRunner::on_owned, &StalledPacRunner::on_lost, this,
                                   nullptr);
      g_main_loop_run(m_loop);
    } else {
      set_state(false);
    }
    if (info != nullptr) g_dbus_node_info_unref(info);
    if (bus != nullptr) g_object_unref(bus);
    g_main_context_pop_thread_default(m_context);
  }

  void set_state(bool owned) {
    std::lock_guard lock(m_mutex);
    (owned ? m_owned : m_failed) = true;
    m_changed.notify_all();
  }

  static void on_owned(GDBusConnection*, const gchar*, gpointer self) {
    static_cast<StalledPacRunner*>(self)->set_state(true);
  }
  static void on_lost(GDBusConnection*, const gchar*, gpointer self) {
    static_cast<StalledPacRunner*>(self)->set_state(false);
  }
  // Taken, never answered.
  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                      GVariant*, GDBusMethodInvocation* call, gpointer self) {
    auto& runner = *static_cast<StalledPacRunner*>(self);
    std::lock_guard lock(runner.m_mutex);
    runner.m_calls.push_back(call);
  }

  GMainContext* m_context;
  GMainLoop* m_loop;
  std::thread m_thread;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_owned = false;
  bool m_failed = false;
  std::vector<GDBusMethodInvocation*> m_calls;
};

using DesktopStalledPac = DesktopSession;

TEST_F(DesktopStalledPac, WaitsNoLongerThanTheLimitsAndGoesDirect) {
  ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr)
      << "no session bus: ctest runs this under dbus-run-session (package dbus)";
  StalledPacRunner runner;
  ASSERT_TRUE(runner.owned()) << "could not own org.gtk.GLib.PACRunner on the session bus";
  Servers s;
  ASSERT_TRUE(s.up());
  gsettings("org.gnome.system.proxy mode auto");
  gsettings("org.gnome.system.proxy autoconfig-url '" + s.proxy.base_url() + "/proxy.pac'");
  // Loopback is among GNOME's default exceptions, which the resolver answers itself.
  gsettings("org.gnome.system.proxy ignore-hosts \"@as []\"");
  ScopedEnv http_proxy("http_proxy", std::nullopt);
  FetchLimits limits;
  limits.connect_timeout_ms = 1000;
  limits.stall_timeout_s = 1;
  limits.total_timeout_s = 30;
  set_fetch_limits(limits);

  const auto timed = [](const std::string& address) {
    const auto start = std::chrono::steady_clock::now();
    const std::string text = fetch_page_text(address);
    return std::make_pair(text, std::chrono::steady_clock::now() - start);
  };
  const auto first = timed(s.origin.base_url() + "/first");
  const auto second = timed(s.origin.base_url() + "/second");
  set_fetch_limits(FetchLimits{});
  EXPECT_EQ(first.first, "direct");
  EXPECT_EQ(second.first, "direct");
  EXPECT_EQ(runner.lookups(), 1u);
  // Far below GIO's 25 s: the lookup's wait is the connect and stall limits, 2 s.
  EXPECT_LT(first.second, std::chrono::seconds(15));
  EXPECT_LT(second.second, first.second);
}

// GNOME's default, "none": a proxy the program was started with still counts.
using DesktopWithoutProxy = DesktopSession;

TEST_F(DesktopWithoutProxy, HttpProxyStillRoutesRequests) {
  Servers s;
  ASSERT_TRUE(s.up());
  gsettings("org.gnome.system.proxy mode none");
  ScopedEnv http_proxy("http_proxy", s.proxy.base_url());
  ScopedEnv no_proxy("no_proxy", std::nullopt);
  ScopedEnv no_proxy_upper("NO_PROXY", std::nullopt);

  EXPECT_EQ(fetch_page_text(kOrigin), "via proxy");
  ASSERT_EQ(s.proxy.requests().size(), 1u);
  EXPECT_EQ(s.proxy.requests()[0].target, kOrigin);
}

// ---- No desktop: the environment, through GIO or (with no resolver module) libcurl itself

class EnvironmentProxy : public ::testing::Test {
 protected:
  void SetUp() override {
    leave_no_desktop();
    ::setenv("GSETTINGS_BACKEND", "memory", 1);
  }
};

// How a proxy may be written in the environment; each must route the request.
struct EnvironmentCase {
  const char* name;
  const char* variable;
  bool with_scheme;
};
void PrintTo(const EnvironmentCase& c, std::ostream* os) { *os << c.name; }

class EnvironmentProxyForm : public EnvironmentProxy,
                             public ::testing::WithParamInterface<EnvironmentCase> {};

TEST_P(EnvironmentProxyForm, RoutesRequests) {
  const EnvironmentCase& c = GetParam();
  Servers s;
  ASSERT_TRUE(s.up());
  const std::string address =
      c.with_scheme ? s.proxy.base_url() : "127.0.0.1:" + std::to_string(s.proxy.port());
  ScopedEnv proxy(c.variable, address);
  ScopedEnv no_proxy("no_proxy", std::nullopt);
  ScopedEnv no_proxy_upper("NO_PROXY", std::nullopt);

  EXPECT_EQ(fetch_page_text(kOrigin), "via proxy");
  ASSERT_EQ(s.proxy.requests().size(), 1u);
  EXPECT_EQ(s.proxy.requests()[0].target, kOrigin);  // absolute form, as to a proxy
}

// libproxy understands neither a proxy without a scheme nor all_proxy; libcurl does.
INSTANTIATE_TEST_SUITE_P(Forms, EnvironmentProxyForm,
                         ::testing::Values(EnvironmentCase{"http_proxy", "http_proxy", true},
                                           EnvironmentCase{"http_proxy_without_scheme",
                                                           "http_proxy", false},
                                           EnvironmentCase{"all_proxy", "all_proxy", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// libproxy alone would send even these to the proxy; loopback tests rely on no_proxy=*.
TEST_F(EnvironmentProxy, NoProxyStarKeepsEveryRequestDirect) {
  Servers s;
  ASSERT_TRUE(s.up());
  ScopedEnv http_proxy("http_proxy", s.proxy.base_url());
  ScopedEnv no_proxy("no_proxy", "*");

  EXPECT_EQ(fetch_page_text(s.origin.base_url() + "/x"), "direct");
  EXPECT_TRUE(s.proxy.requests().empty());
}

// ---- Nothing that could name a proxy: GIO's resolver is never loaded for the answer

// Whether a GIO module (a proxy resolver, the settings backend) is mapped into this process.
bool gio_module_loaded() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("/gio/modules/") != std::string::npos) return true;
  return false;
}

TEST(NoProxySetting, RequestsGoDirectWithoutLoadingAResolver) {
  leave_no_desktop();
  for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy",
                           "ALL_PROXY", "ftp_proxy", "FTP_PROXY", "KDE_SESSION_VERSION",
                           "GIO_USE_PROXY_RESOLVER", "PX_MODULE_PATH"})
    ::unsetenv(name);
  ASSERT_FALSE(std::filesystem::exists("/etc/sysconfig/proxy"))
      << "this machine has a system-wide proxy file: the case needs one without";
  ScriptedServer origin;
  origin.set_default(Reply::ok("direct"));
  ASSERT_NE(origin.port(), 0);

  EXPECT_EQ(fetch_page_text(origin.base_url() + "/x"), "direct");
  EXPECT_FALSE(gio_module_loaded());
  // A proxy named later in the process's life is still the desktop's to answer.
  ScriptedServer proxy;
  proxy.set_default(Reply::ok("via proxy"));
  ASSERT_NE(proxy.port(), 0);
  ScopedEnv http_proxy("http_proxy", proxy.base_url());
  ScopedEnv no_proxy("no_proxy", std::nullopt);
  ScopedEnv no_proxy_upper("NO_PROXY", std::nullopt);
  EXPECT_EQ(fetch_page_text(kOrigin), "via proxy");
  EXPECT_TRUE(gio_module_loaded());
}

}  // namespace
}  // namespace orvane
