// The share check: the verdict for each kind of page, the captions, the one-second wait
// after every row, and the refusals.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/behaviour/program_fixture.h"
#include "tests/support/error_page.h"

using namespace orvane;
using namespace orvane::test;

namespace {

const std::string kNotFound = "<div class=\"share_nofound_des\">gone</div>";
const std::string kModuleError = "<div class=\"module-error\">busy</div>";

std::string progress(int n, int k) {
  return gbk("稍等一会，约") + std::to_string(n) + gbk("个分享，当前：") + std::to_string(k);
}

std::string summary(int normal, int invalid, int unknown) {
  return gbk("正常：") + std::to_string(normal) + gbk("，失效：") + std::to_string(invalid) +
         gbk("，未知：") + std::to_string(unknown);
}

// ---- Verdicts

struct VerdictCase {
  const char* name;
  int status;  // 0: nothing listens on the web host
  std::string page;
  const char* verdict;  // UTF-8
  friend void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }
};

class BehaviourCheckVerdict : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(BehaviourCheckVerdict, WritesTheRowsStatusAndCountsIt) {
  const VerdictCase& c = GetParam();
  ProgramFixture f;
  if (c.status == 0)
    f.program.endpoints.web_host = kNobodyListens;
  else
    f.serve("/go/x", Reply::status(c.status, c.page));
  f.add_rows({"x"});
  check_all_shares(f.program);
  const std::string verdict = gbk(c.verdict);
  EXPECT_EQ(f.window.cell(0, 5), verdict);
  const bool normal = verdict == gbk("正常"), invalid = verdict == gbk("失效");
  EXPECT_EQ(f.window.state().check_caption, summary(normal, invalid, !normal && !invalid));
  EXPECT_EQ(f.targets_of("/go/x").size(), c.status == 0 ? 0u : 1u);
  EXPECT_TRUE(f.window.messages().empty());
  EXPECT_FALSE(f.program.checking);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, BehaviourCheckVerdict,
    ::testing::Values(
        VerdictCase{"alive", 200, "<html>share</html>", "正常"},
        // A share's page is never empty: an empty answer backs no verdict.
        VerdictCase{"empty_200", 200, "", "未知"}, VerdictCase{"empty_204", 204, "", "未知"},
        VerdictCase{"proxy_page_200", 200, proxy_error_page(200), "正常"},
        VerdictCase{"not_found_marker", 200, kNotFound, "失效"},
        VerdictCase{"not_found_marker_in_capitals", 200, "<p class=\"SHARE_NOFOUND_DES\">", "失效"},
        VerdictCase{"both_markers", 200, kModuleError + kNotFound, "失效"},
        VerdictCase{"module_error", 200, kModuleError, "未知"},
        VerdictCase{"module_error_after_gbk", 200, "\xD6\xD0module-error", "未知"},
        // A marker that starts on the second byte of a GBK character is no marker.
        VerdictCase{"marker_inside_a_character", 200, "\xD6share_nofound_des", "正常"},
        VerdictCase{"unreachable", 0, "", "未知"},
        VerdictCase{"proxy_page_301", 301, proxy_error_page(301), "未知"},
        VerdictCase{"proxy_page_404", 404, proxy_error_page(404), "未知"},
        VerdictCase{"proxy_page_429", 429, proxy_error_page(429), "未知"},
        VerdictCase{"proxy_page_500", 500, proxy_error_page(500), "未知"},
        VerdictCase{"proxy_page_503", 503, proxy_error_page(503), "未知"},
        VerdictCase{"empty_503", 503, "", "未知"},
        VerdictCase{"not_found_marker_with_404", 404, proxy_error_page(404, kNotFound), "失效"},
        VerdictCase{"not_found_marker_with_502", 502, proxy_error_page(502, kNotFound), "失效"},
        VerdictCase{"module_error_with_404", 404, proxy_error_page(404, kModuleError), "未知"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The course of a check

TEST(BehaviourCheck, FetchWriteWaitThenCaptionForEveryRow) {
  ProgramFixture f;
  f.serve("/go/alive", Reply::ok("<html>share</html>"));
  f.serve("/go/gone", Reply::status(404, "<div class=\"SHARE_NOFOUND_DES\">x</div>"));
  f.serve("/go/broken", Reply::ok("<p class=\"module-error\"></p>"));
  f.add_rows({"alive", "gone", "broken"});
  // A previous check's verdict and summary, overwritten in turn.
  f.window.edit().rows[2][5] = gbk("正常");
  f.window.edit().check_caption = summary(3, 0, 0);
  std::vector<bool> busy_in_waits;
  f.window.during(Moment::Wait, RecordingWindow::kEvery, [&] {
    busy_in_waits.push_back(f.program.checking && !f.window.state().check_enabled &&
                            f.window.state().check_picture_visible);
  });
  check_all_shares(f.program);

  const std::vector<std::string> expected = {
      "check_enabled=0",
      "check_picture_visible=1",
      "check_picture=Checking",
      "GET /go/alive",
      "cell(0,5)=" + gbk("正常"),
      "wait_responsive(1000)",
      "check_caption=" + progress(3, 1),
      "GET /go/gone",
      "cell(1,5)=" + gbk("失效"),
      "wait_responsive(1000)",
      "check_caption=" + progress(3, 2),
      "GET /go/broken",
      "cell(2,5)=" + gbk("未知"),
      "wait_responsive(1000)",
      "check_caption=" + progress(3, 3),
      "check_caption=" + summary(1, 1, 1),
      "check_enabled=1",
      "check_picture_visible=0",
  };
  EXPECT_EQ(f.window.log(), expected);
  EXPECT_EQ(busy_in_waits, std::vector<bool>(3, true));
  EXPECT_FALSE(f.program.checking);
  EXPECT_TRUE(f.window.messages().empty());
}

// The check asks for the very address the double-click opens: every byte of the id in the
// path, none of it a fragment, a query or a dot segment.
TEST(BehaviourCheck, FetchesTheAddressTheDoubleClickOpens) {
  ProgramFixture f;
  f.serve_default(Reply::ok("alive"));
  const std::vector<std::string> ids = {"",    "a%20b", "@x/y", "a b", "a\r\nX-Injected: 1",
                                        "#s1", "s2?x",  "../ok"};
  f.add_rows(ids);
  check_all_shares(f.program);
  EXPECT_EQ(f.window.log_of({"GET"}),
            (std::vector<std::string>{"GET /go/a%20b", "GET /go/@x/y", "GET /go/a%20b",
                                      "GET /go/a%0D%0AX-Injected:%201", "GET /go/%23s1",
                                      "GET /go/s2%3Fx"}));
  for (const Request& request : f.server.requests()) EXPECT_FALSE(request.has_header("X-Injected"));
  // No id, no request: "/go/" alone is the site's own page. A dot segment would climb out of
  // "/go/" on any server: no request either, nothing was checked.
  EXPECT_EQ(f.window.cell(0, 5), gbk("未知"));
  EXPECT_EQ(f.window.cell(7, 5), gbk("未知"));
  EXPECT_EQ(f.window.state().check_caption, summary(6, 0, 2));
}

// ---- Refusals leave everything as it was

struct RefusalCase {
  const char* name;
  std::vector<std::string> ids;
  bool searching;
  const char* message;
  friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class BehaviourCheckRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(BehaviourCheckRefusal, ShowsOnlyTheMessage) {
  const RefusalCase& c = GetParam();
  ProgramFixture f;
  f.add_rows(c.ids);
  f.program.searching = c.searching;
  check_all_shares(f.program);
  EXPECT_EQ(f.window.log(), std::vector<std::string>{"message=" + gbk(c.message)});
  EXPECT_FALSE(f.program.checking);
  EXPECT_TRUE(f.server.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    States, BehaviourCheckRefusal,
    ::testing::Values(
        RefusalCase{"empty_list", {}, false, "暂时未找到分享，请先输入关键字进行搜索。"},
        RefusalCase{
            "empty_list_while_searching", {}, true, "暂时未找到分享，请先输入关键字进行搜索。"},
        RefusalCase{"while_searching", {"a"}, true, "正在搜索中...稍等一会再检查！"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Closing

TEST(BehaviourCheck, ClosingInAWaitStopsWithoutTheSummary) {
  ProgramFixture f;
  f.serve_default(Reply::ok("alive"));
  f.add_rows(std::vector<std::string>(20, "a"));
  f.window.during(Moment::Wait, 2, [&] { f.window.close(); });
  check_all_shares(f.program);
  EXPECT_EQ(f.targets_of("/go/a").size(), 2u);
  // Nothing touches the window after the wait in which it closed.
  const std::vector<std::string> log = f.window.log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "wait_responsive(1000)");
  EXPECT_EQ(log.back(), "close");
  EXPECT_EQ(f.window.log_of({"check_caption"}),
            std::vector<std::string>{"check_caption=" + progress(20, 1)});
  EXPECT_EQ(f.window.cell(2, 5), "");
}

}  // namespace
