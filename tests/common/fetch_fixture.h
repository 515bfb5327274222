#pragma once

// What the fetch tests share: short limits, a timed fetch, the exact request expected on the
// wire, and a fixture whose every request is checked for stray header lines.

#include <chrono>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "common/fetch.h"
#include "tests/support/scripted_server.h"

namespace orvane::fetch_test {

using namespace std::chrono_literals;
using test::Millis;
using test::ScriptedServer;

inline constexpr char kAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
inline constexpr std::size_t kCap = 1u << 20;

// Short limits so hostile servers cost seconds, not minutes. The total limit is far above
// the connect and stall limits: a case one of those has to end takes at least that limit
// and ends before kEndsBefore, which the total limit alone could not do.
inline constexpr Millis kShortLimit{2000};
inline constexpr Millis kTotalLimit{60000};
// The stall limit counts from when the last few seconds averaged under 1 byte/s, up to
// about 6 s after the last byte; the rest is slack for a loaded machine.
inline constexpr Millis kEndsBefore{15000};
static_assert(kEndsBefore < kTotalLimit);

inline FetchLimits test_limits() {
  FetchLimits limits;
  limits.connect_timeout_ms = kShortLimit.count();
  limits.stall_timeout_s = kShortLimit.count() / 1000;
  limits.total_timeout_s = kTotalLimit.count() / 1000;
  limits.max_body_bytes = kCap;
  return limits;
}

struct Timed {
  FetchResult result;
  Millis elapsed;
};

inline Timed timed_fetch(const std::string& address) {
  const auto start = std::chrono::steady_clock::now();
  FetchResult result = fetch_page(address);
  return {std::move(result),
          std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now() - start)};
}

inline std::string expected_request(const std::string& target, std::uint16_t port) {
  return "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nUser-Agent: " + kAgent + "\r\nAccept: */*\r\n\r\n";
}

// A port nothing listens on (just released by a server of ours).
inline std::uint16_t closed_port() {
  ScriptedServer server;
  return server.port();
}

class FetchTest : public ::testing::Test {
 protected:
  void SetUp() override { set_fetch_limits(test_limits()); }

  // No request of any test may carry a header line beyond the three we send.
  void TearDown() override {
    for (const auto& request : m_server.requests()) {
      if (!request.complete) continue;
      ASSERT_EQ(request.headers.size(), 3u) << request.raw;
      EXPECT_TRUE(request.has_header("Host")) << request.raw;
      EXPECT_EQ(request.header("User-Agent"), kAgent);
      EXPECT_EQ(request.header("Accept"), "*/*");
    }
  }

  std::string url(const std::string& path) const { return m_server.base_url() + path; }

  ScriptedServer m_server;
};

inline std::string https_url(std::uint16_t port) {
  return "https://127.0.0.1:" + std::to_string(port) + "/";
}

}  // namespace orvane::fetch_test
