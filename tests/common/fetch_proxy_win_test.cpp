// The fetch through the proxy a Windows user sets (Internet Options, "Use a proxy server"),
// which Windows keeps as the DefaultConnectionSettings record of the current user.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/fetch.h"
#include "tests/common/fetch_fixture.h"
#include "tests/support/scripted_server.h"

namespace orvane {
namespace {

using namespace fetch_test;
namespace Reply = test::Reply;

constexpr wchar_t kConnections[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
constexpr wchar_t kSettings[] = L"DefaultConnectionSettings";
constexpr DWORD kSettingsVersion = 0x46;
constexpr DWORD kDirect = 0x1;
constexpr DWORD kManualProxy = 0x2;
constexpr DWORD kScript = 0x4;

void append_dword(std::vector<BYTE>& out, DWORD value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(value >> (8 * i)));
}

void append_text(std::vector<BYTE>& out, const std::string& text) {
  append_dword(out, static_cast<DWORD>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

// The record as Internet Options writes it: the manual proxy and its bypass list, the
// configuration script's address, which of them are on, no automatic detection.
std::vector<BYTE> settings_record(DWORD flags, const std::string& proxy, const std::string& bypass,
                                  const std::string& script) {
  std::vector<BYTE> record;
  append_dword(record, kSettingsVersion);
  append_dword(record, 1);  // how many times the record was written
  append_dword(record, kDirect | flags);
  append_text(record, proxy);
  append_text(record, bypass);
  append_text(record, script);
  record.resize(record.size() + 32, 0);
  return record;
}

std::vector<BYTE> manual_proxy_record(const std::string& proxy, const std::string& bypass) {
  return settings_record(kManualProxy, proxy, bypass, "");
}

// Sets the current user's record for the test's life, and puts the old one back after.
class UserProxySettings {
 public:
  explicit UserProxySettings(const std::vector<BYTE>& record) {
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kConnections, 0, nullptr, 0, KEY_READ | KEY_WRITE,
                        nullptr, &m_key, nullptr) != ERROR_SUCCESS)
      return;
    DWORD size = 0;
    if (RegQueryValueExW(m_key, kSettings, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
      m_old.emplace(size);
      RegQueryValueExW(m_key, kSettings, nullptr, nullptr, m_old->data(), &size);
    }
    m_set = RegSetValueExW(m_key, kSettings, 0, REG_BINARY, record.data(),
                           static_cast<DWORD>(record.size())) == ERROR_SUCCESS;
  }
  ~UserProxySettings() {
    if (!m_key) return;
    if (m_old)
      RegSetValueExW(m_key, kSettings, 0, REG_BINARY, m_old->data(),
                     static_cast<DWORD>(m_old->size()));
    else
      RegDeleteValueW(m_key, kSettings);
    RegCloseKey(m_key);
  }
  UserProxySettings(const UserProxySettings&) = delete;
  UserProxySettings& operator=(const UserProxySettings&) = delete;

  bool set() const { return m_set; }

 private:
  HKEY m_key = nullptr;
  std::optional<std::vector<BYTE>> m_old;
  bool m_set = false;
};

struct ProxyCase {
  const char* name;
  const char* bypass;
  bool through_proxy;  // else the bypass sends it direct, where host.invalid is nowhere
};
void PrintTo(const ProxyCase& c, std::ostream* os) { *os << c.name; }

class UserProxy : public FetchTest, public ::testing::WithParamInterface<ProxyCase> {};

TEST_P(UserProxy, TakesTheManualProxyUnlessBypassed) {
  const ProxyCase& c = GetParam();
  UserProxySettings settings(
      manual_proxy_record("127.0.0.1:" + std::to_string(m_server.port()), c.bypass));
  ASSERT_TRUE(settings.set());
  m_server.set_default(Reply::ok("via proxy"));

  const FetchResult got = fetch_page("http://host.invalid/page?x=1#part");
  const auto requests = m_server.requests();
  if (!c.through_proxy) {
    EXPECT_FALSE(got.arrived);
    EXPECT_TRUE(requests.empty());
    return;
  }
  EXPECT_TRUE(got.arrived);
  EXPECT_EQ(got.text, "via proxy");
  ASSERT_EQ(requests.size(), 1u);
  // The absolute address on the request line, without the fragment (WinHTTP may write the
  // default port out); the fixture checks the three header lines.
  EXPECT_THAT(requests[0].target,
              ::testing::AnyOf("http://host.invalid/page?x=1", "http://host.invalid:80/page?x=1"));
  EXPECT_EQ(requests[0].version, "HTTP/1.0");
  EXPECT_EQ(requests[0].header("Host"), "host.invalid");
}

INSTANTIATE_TEST_SUITE_P(Fetch, UserProxy,
                         ::testing::Values(ProxyCase{"ManualProxy", "", true},
                                           ProxyCase{"OtherHostsBypassed", "*.example", true},
                                           ProxyCase{"HostBypassed", "host.invalid", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ScriptCase {
  const char* name;
  const char* answer;  // what FindProxyForURL returns; "{proxy}" is the proxy's address
  bool through_proxy;
};
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class ProxyScript : public FetchTest, public ::testing::WithParamInterface<ScriptCase> {};

// A configuration script (PAC) beats the manual proxy the settings also hold.
TEST_P(ProxyScript, DecidesOverTheManualProxy) {
  const ScriptCase& c = GetParam();
  test::ScriptedServer scripts;
  test::ScriptedServer manual;  // named in the settings, never to be used
  std::string answer = c.answer;
  if (const auto at = answer.find("{proxy}"); at != std::string::npos)
    answer.replace(at, 7, "127.0.0.1:" + std::to_string(m_server.port()));
  scripts.on("/proxy.pac",
             Reply::ok("function FindProxyForURL(url, host) { return \"" + answer + "\"; }"));
  UserProxySettings settings(settings_record(kManualProxy | kScript,
                                             "127.0.0.1:" + std::to_string(manual.port()), "",
                                             scripts.base_url() + "/proxy.pac"));
  ASSERT_TRUE(settings.set());
  m_server.set_default(Reply::ok("via proxy"));

  const FetchResult got = fetch_page("http://host.invalid/page");
  EXPECT_EQ(got.arrived, c.through_proxy);
  EXPECT_EQ(m_server.connection_count(), c.through_proxy ? 1u : 0u);
  EXPECT_EQ(manual.connection_count(), 0u);
  EXPECT_GE(scripts.connection_count(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Fetch, ProxyScript,
                         ::testing::Values(ScriptCase{"ScriptNamesAProxy", "PROXY {proxy}", true},
                                           ScriptCase{"ScriptSaysDirect", "DIRECT", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A configuration script that cannot be had: the lookup ends within the fetch's limits (its
// connect and stall time-outs), the request goes on through the manual proxy, and the script
// is not asked again for the next request. Unbounded, Wine's WinHTTP waited over 900 s for a
// script server that never answers and about 60 s for one that never connects.
enum class DeadScript { never_answers, never_connects };

class UnreachableScript : public FetchTest, public ::testing::WithParamInterface<DeadScript> {};

TEST_P(UnreachableScript, FallsBackWithinTheLimitsAndIsNotAskedAgain) {
  test::ScriptedServer silent;
  silent.on("/proxy.pac", test::Script().hang());
  test::BlackHoleListener black_hole;
  const std::string script =
      (GetParam() == DeadScript::never_answers ? silent.base_url() : black_hole.base_url()) +
      "/proxy.pac";
  UserProxySettings settings(settings_record(
      kManualProxy | kScript, "127.0.0.1:" + std::to_string(m_server.port()), "", script));
  ASSERT_TRUE(settings.set());
  m_server.set_default(Reply::ok("via proxy"));

  const Timed first = timed_fetch("http://host.invalid/first");
  EXPECT_TRUE(first.result.arrived);
  EXPECT_EQ(first.result.text, "via proxy");
  EXPECT_LT(first.elapsed, kEndsBefore);
  const Timed second = timed_fetch("http://host.invalid/second");
  EXPECT_EQ(second.result.text, "via proxy");
  // The second request did not wait for the script again.
  EXPECT_LT(second.elapsed, first.elapsed);
  EXPECT_EQ(m_server.connection_count(), 2u);
  if (GetParam() == DeadScript::never_answers) {
    EXPECT_EQ(silent.accepted_count(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Fetch, UnreachableScript,
                         ::testing::Values(DeadScript::never_answers, DeadScript::never_connects),
                         [](const auto& info) {
                           return std::string(info.param == DeadScript::never_answers
                                                  ? "ScriptNeverAnswers"
                                                  : "ScriptHostNeverConnects");
                         });

}  // namespace
}  // namespace orvane
