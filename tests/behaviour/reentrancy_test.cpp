// Handlers run nested inside a long operation's pauses and waits: the guards that keep a
// search and a check apart, and closing the window in the middle of either.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/behaviour/program_fixture.h"

using namespace orvane;
using namespace orvane::test;

namespace {

std::vector<std::string> repeat(const std::string& line, std::size_t times) {
  return std::vector<std::string>(times, line);
}

TEST(BehaviourReentrancy, EnterAndSearchClickDuringTheFillAreIgnored) {
  ProgramFixture f;
  f.serve("/s/", Reply::ok(reply_of(5)));
  f.window.edit().keyword = "ab";
  std::vector<bool> enabled_in_pauses;
  // Not at every pause: a search let through would pause and nest again without end.
  for (int pause : {1, 3, 5})
    f.window.during(Moment::Pause, pause, [&] {
      enabled_in_pauses.push_back(f.window.search_enabled());
      f.press_enter();
      f.click_search();
    });
  f.press_enter();
  EXPECT_EQ(enabled_in_pauses, std::vector<bool>(3, false));
  EXPECT_EQ(f.targets_of("/s/").size(), 1u);
  EXPECT_EQ(f.window.log_of({"delete_all_rows"}).size(), 1u);
  ASSERT_EQ(f.window.row_count(), 5);
  for (int row = 0; row < 5; ++row) EXPECT_EQ(f.window.cell(row, 6), "s" + std::to_string(row));
  EXPECT_TRUE(f.window.messages().empty());
  EXPECT_FALSE(f.program.searching);
  EXPECT_TRUE(f.window.search_enabled());
}

TEST(BehaviourReentrancy, CheckDuringTheFillIsRefusedBetweenTwoRows) {
  ProgramFixture f;
  f.serve("/s/", Reply::ok(reply_of(4)));
  f.window.during(Moment::Pause, 2, [&] { f.click_check(); });
  run_search(f.program, "ab");
  const std::string refused = "message=" + gbk("正在搜索中...稍等一会再检查！");
  EXPECT_EQ(f.window.log_of({"append_row", "message="}),
            (std::vector<std::string>{"append_row=0", "append_row=1", refused, "append_row=2",
                                      "append_row=3"}));
  EXPECT_TRUE(f.window.log_of({"GET /go/", "check_picture"}).empty());  // no check began
  EXPECT_EQ(f.window.row_count(), 4);
  EXPECT_FALSE(f.program.checking);
}

TEST(BehaviourReentrancy, SearchDuringTheCheckIsRefusedAndTheListStaysLive) {
  ProgramFixture f;
  f.serve("/s/", Reply::ok(reply_of(1)));
  f.serve_default(Reply::ok("<html>alive</html>"));  // the share pages
  f.add_rows({"s0", "s1", "s2"});
  f.window.edit().selected_rows = {1};
  f.window.edit().keyword = "ab";
  f.window.during(Moment::Wait, RecordingWindow::kEvery, [&] {
    f.press_enter();
    f.click_search();
    f.click_check();  // disabled: nothing happens
    f.double_click_list();
  });
  f.click_check();
  EXPECT_EQ(f.window.messages(), repeat(gbk("检查分享中，请稍等一会再搜索。"), 6));
  EXPECT_TRUE(f.targets_of("/s/").empty());
  EXPECT_EQ(f.window.log_of({"GET"}),
            (std::vector<std::string>{"GET /go/s0", "GET /go/s1", "GET /go/s2"}));
  EXPECT_EQ(f.window.opened_addresses(), repeat(f.web("/go/s1"), 3));
  EXPECT_EQ(f.window.row_count(), 3);
  EXPECT_FALSE(f.program.checking);
  EXPECT_TRUE(f.window.state().check_enabled);
}

// A message box inside the fill: Enter inside the box is still ignored.
TEST(BehaviourReentrancy, BoxInsideTheFillKeepsTheGuards) {
  ProgramFixture f;
  f.serve("/s/", Reply::ok(reply_of(3)));
  f.window.edit().keyword = "ab";
  f.window.during(Moment::Pause, 1, [&] { f.click_check(); });
  f.window.during(Moment::Message, 1, [&] { f.press_enter(); });
  f.press_enter();
  EXPECT_EQ(f.window.messages(), std::vector<std::string>{gbk("正在搜索中...稍等一会再检查！")});
  EXPECT_EQ(f.targets_of("/s/").size(), 1u);
  EXPECT_EQ(f.window.row_count(), 3);
  EXPECT_FALSE(f.program.searching);
}

TEST(BehaviourReentrancy, ClosingDuringTheFillStopsIt) {
  ProgramFixture f;
  f.serve("/s/", Reply::ok(reply_of(1000)));
  f.window.during(Moment::Pause, 5, [&] { f.window.close(); });
  run_search(f.program, "ab");
  EXPECT_EQ(f.window.row_count(), 5);
  // No row and no finish after the close.
  const std::vector<std::string> log = f.window.log();
  EXPECT_EQ(log.back(), "close");
  EXPECT_EQ(std::count(log.begin(), log.end(), "pump_events_for(10)"), 5);
  EXPECT_TRUE(f.window.log_of({"search_enabled=1", "results_visible=1"}).empty());
}

// A box inside the check's wait, and the window closed while the box is open.
TEST(BehaviourReentrancy, ClosingInABoxInsideTheCheckStopsIt) {
  ProgramFixture f;
  f.serve_default(Reply::ok("<html>alive</html>"));
  f.add_rows({"s0", "s1", "s2"});
  f.window.edit().keyword = "ab";
  f.window.during(Moment::Wait, 1, [&] { f.press_enter(); });
  f.window.during(Moment::Message, 1, [&] { f.window.close(); });
  f.click_check();
  const std::vector<std::string> log = f.window.log();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(
      std::vector<std::string>(log.end() - 3, log.end()),
      (std::vector<std::string>{"wait_responsive(1000)",
                                "message=" + gbk("检查分享中，请稍等一会再搜索。"), "close"}));
  EXPECT_EQ(f.window.log_of({"GET"}), std::vector<std::string>{"GET /go/s0"});
}

}  // namespace
