// The proxy each request takes: the desktop's setting when there is one (a throwaway GNOME
// settings store here), else http_proxy and no_proxy as before, also when GIO has no resolver
// module. The resolver is chosen once per process, so ctest runs each suite on its own.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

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

}  // namespace
}  // namespace orvane
