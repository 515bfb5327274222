// The window's created handler and the keyword box's placeholder.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/behaviour/program_fixture.h"

using namespace orvane;
using namespace orvane::test;

namespace {

// One keyword-box text and the exact log a left press must leave; PrintTo makes gtest name a
// failing case instead of printing its GBK bytes.
struct PlaceholderCase {
  const char* name;
  std::string text;
  std::vector<std::string> log;
  friend void PrintTo(const PlaceholderCase& c, std::ostream* os) { *os << c.name; }
};

class BehaviourPlaceholder : public ::testing::TestWithParam<PlaceholderCase> {};

// The keyword is set through edit(), which logs nothing, so the log holds only what the press did.
TEST_P(BehaviourPlaceholder, PressInKeywordBox) {
  RecordingWindow window;
  Program program{window, {}};
  window.edit().keyword = GetParam().text;
  // What the window definition wires to a left press in the box.
  run_action(program, control_definition(Control::KeywordBox).on.left_press);
  EXPECT_EQ(window.log(), GetParam().log);
}

const std::string kPlaceholder =
    "\xC7\xEB\xCA\xE4\xC8\xEB\xB9\xD8\xBC\xFC\xD7\xD6";  // 请输入关键字

// Only the exact placeholder clears the box (one "keyword=" line); any other text leaves the log
// empty, whether it has an added space, is cut to two bytes or is empty.
INSTANTIATE_TEST_SUITE_P(
    Texts, BehaviourPlaceholder,
    ::testing::Values(PlaceholderCase{"placeholder", kPlaceholder, {"keyword="}},
                      PlaceholderCase{"placeholder_and_space", kPlaceholder + " ", {}},
                      PlaceholderCase{"space_and_placeholder", " " + kPlaceholder, {}},
                      PlaceholderCase{"its_first_character", kPlaceholder.substr(0, 2), {}},
                      PlaceholderCase{"empty", "", {}}, PlaceholderCase{"a_keyword", "ab", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The reply "1.0" must bring no message box; the handler hides the list before it fetches, and its
// last call is a 100 ms wait.
TEST(BehaviourCreated, HidesTheListThenShowsTheNotice) {
  ProgramFixture f;
  f.serve("/version.txt", Reply::ok("1.0"));
  on_window_created(f.program);
  const std::vector<std::string> log = f.window.log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "results_visible=0");
  EXPECT_EQ(log[1], "GET /version.txt");
  EXPECT_EQ(log.back(), "wait_responsive(100)");
  EXPECT_FALSE(f.window.state().results_visible);
  EXPECT_TRUE(f.window.messages().empty());
}

}  // namespace
