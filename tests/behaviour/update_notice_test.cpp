// The start-up update notice: which version replies announce a newer version, and the
// order of the version fetch, the two stats-page loads and the two 100 ms waits.
#include <gtest/gtest.h>

#include <ostream>

#include "behaviour/update_notice.h"
#include "tests/behaviour/program_fixture.h"
#include "tests/support/error_page.h"

using namespace orvane;
using namespace orvane::test;

namespace {

// A reply to "/version.txt" and whether it must be announced as a newer version.
struct VersionCase {
  const char* name;
  // A status of 0 points the API host at kNobodyListens instead of serving the file.
  int status;  // 0: nothing listens on the API host
  std::string reply;
  bool newer;
  friend void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }
};

class BehaviourUpdateNotice : public ::testing::TestWithParam<VersionCase> {};

// The version fetch comes first when a server answered. The stats page is then loaded and followed
// by a 100 ms wait twice, once before and once after the announcement.
TEST_P(BehaviourUpdateNotice, AnnouncesWhatTheVersionFileSays) {
  const VersionCase& c = GetParam();
  ProgramFixture f;
  if (c.status == 0)
    f.program.endpoints.api_host = kNobodyListens;
  else
    f.serve("/version.txt", Reply::status(c.status, c.reply));
  show_update_notice(f.program);

  // The stats address is the API host plus "/tj.html?ver=1.0", the same 1.0 the up-to-date caption
  // names.
  const std::string stats = "web_view=" + f.program.endpoints.api_host + "/tj.html?ver=1.0";
  std::vector<std::string> expected;
  if (c.status != 0) expected.push_back("GET /version.txt");
  expected.insert(expected.end(), {stats, "wait_responsive(100)"});
  // A newer version shows the link to the web host's "/download/?ver", turns the announcement red
  // and puts the reply into the caption.
  if (c.newer) {
    expected.insert(expected.end(),
                    {"upgrade_link_visible=1", "upgrade_link_address=" + f.web("/download/?ver"),
                     "announcement_color=255,0,0",
                     // The reply as it came, line breaks included.
                     "announcement_caption=" + gbk(" 公告：有新版本可更新，版本号为：") + c.reply});
  } else {
    // Otherwise the link is hidden and the up-to-date caption is set, with no colour write.
    expected.insert(
        expected.end(),
        {"upgrade_link_visible=0",
         "announcement_caption=" + gbk(" 公告：当前版本为1.0，已是最新版本。绿色、稳定、快速！")});
  }
  expected.insert(expected.end(), {stats, "wait_responsive(100)"});
  EXPECT_EQ(f.window.log(), expected);
  EXPECT_TRUE(f.window.messages().empty());
}

// Under 200, any reply but "1.0" that is shorter than 20 bytes is announced, even 0.9 or
// "1.0\r\n"; 19 bytes is announced, 20 is not. An empty reply, a proxy page and every non-200 case
// listed are not announced.
INSTANTIATE_TEST_SUITE_P(
    Replies, BehaviourUpdateNotice,
    ::testing::Values(VersionCase{"current", 200, "1.0", false},
                      VersionCase{"empty", 200, "", false},
                      VersionCase{"empty_204", 204, "", false},
                      VersionCase{"unreachable", 0, "", false},
                      VersionCase{"newer", 200, "1.1", true},
                      VersionCase{"older_is_announced_too", 200, "0.9", true},
                      VersionCase{"current_with_line_break", 200, "1.0\r\n", true},
                      VersionCase{"19_bytes", 200, std::string(19, '9'), true},
                      VersionCase{"20_bytes", 200, std::string(20, '9'), false},
                      VersionCase{"proxy_page_200", 200, proxy_error_page(200), false},
                      VersionCase{"short_text_with_301", 301, "1.1", false},
                      VersionCase{"not_found_404", 404, "Not Found", false},
                      VersionCase{"short_text_with_429", 429, "1.1", false},
                      VersionCase{"bad_gateway_502", 502, "Bad Gateway", false},
                      VersionCase{"short_text_with_503", 503, "1.1", false},
                      VersionCase{"proxy_page_504", 504, proxy_error_page(504), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BehaviourUpdateNotice, ClosingInTheFirstWaitLeavesTheAnnouncement) {
  ProgramFixture f;
  f.serve("/version.txt", Reply::ok("1.1"));
  // The window closes during the first wait.
  f.window.during(Moment::Wait, 1, [&] { f.window.close(); });
  show_update_notice(f.program);
  const std::vector<std::string> log = f.window.log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "close");
  // Closing in the first wait leaves the announcement and link untouched, and the second
  // stats-page load never happens.
  EXPECT_TRUE(f.window.log_of({"announcement", "upgrade_link"}).empty());
  EXPECT_EQ(f.window.log_of({"web_view"}).size(), 1u);
}

}  // namespace
