/*
 * Destroying a ScriptedServer must return within two seconds while one connection's script stalls;
 * the check runs once for each kind of stall: a hang, a long sleep, an endless send to a client
 * that never reads, and a slow trickle.
 */
#include "tests/support/scripted_server.h"

#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace orvane::test {
namespace {

using namespace std::chrono_literals;

struct StallCase {
  const char* name;
  Script script;
};
// Lets gtest print a case by its name instead of dumping the Script's bytes.
void PrintTo(const StallCase& c, std::ostream* os) { *os << c.name; }

class ServerShutdown : public ::testing::TestWithParam<StallCase> {};

TEST_P(ServerShutdown, IsPromptWhileAConnectionStalls) {
  auto server = std::make_unique<ScriptedServer>();
  server->set_default(GetParam().script);
  // A client that sends a request and then neither reads nor closes.
  RawClient client(server->port());
  ASSERT_TRUE(client.send("GET /stuck HTTP/1.0\r\nHost: x\r\n\r\n"));
  // Once the request is recorded, the connection has moved on from reading to playing its script,
  // so the stall is already under way when shutdown is timed.
  ASSERT_TRUE(server->wait_for_requests(1, 2s));
  EXPECT_EQ(server->requests()[0].target, "/stuck");
  const auto start = std::chrono::steady_clock::now();
  // The client still holds its connection open, so the destructor alone must wake the stalled
  // worker.
  server.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

INSTANTIATE_TEST_SUITE_P(
    Scripted, ServerShutdown,
    ::testing::Values(StallCase{"Hang", Script().hang()},
                      StallCase{"LongSleep", Script().sleep(60s).send("late")},
                      StallCase{"EndlessToAReaderThatNeverReads",
                                Script().send(Reply::head(200)).endless("data", 1u << 30)},
                      StallCase{"SlowTrickle", Script().trickle(std::string(100, 'x'), 1s)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::test
