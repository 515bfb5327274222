// The results list: the rows a fill leaves, the status column's width, and the address a
// double-click opens.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/behaviour/program_fixture.h"

using namespace orvane;
using namespace orvane::test;

namespace {

// ---- The status column makes room for the scroll bar that 18 rows bring

struct WidthCase {
  int records;
  int width;
  friend void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.records; }
};

class BehaviourFillWidth : public ::testing::TestWithParam<WidthCase> {};

TEST_P(BehaviourFillWidth, RowsInRecordOrderWithEmptyStatus) {
  const WidthCase& c = GetParam();
  ProgramFixture f;
  // A reply without any record still carries data: "empty" followed by a line break.
  f.serve("/s/", Reply::ok(c.records ? reply_of(c.records) : "empty\n"));
  run_search(f.program, "ab");
  // The width is set once, before the first row.
  const std::vector<std::string> width_then_row =
      f.window.log_of({"status_column_width", "append_row=0"});
  ASSERT_FALSE(width_then_row.empty()) << "no width was set: did the search reach the server?";
  EXPECT_EQ(width_then_row.front(), "status_column_width=" + std::to_string(c.width));
  EXPECT_EQ(f.window.log_of({"status_column_width"}).size(), 1u);
  EXPECT_EQ(f.window.state().status_column_width, c.width);
  ASSERT_EQ(f.window.row_count(), c.records);
  for (int row = 0; row < c.records; ++row) {
    EXPECT_EQ(f.window.cell(row, 6), "s" + std::to_string(row));
    EXPECT_EQ(f.window.cell(row, 5), "");
  }
  for (const std::string& line : f.window.log()) EXPECT_EQ(line.find(",5)="), line.npos) << line;
  // One 10 ms pause after every row.
  EXPECT_EQ(f.window.log_of({"pump_events_for"}),
            std::vector<std::string>(static_cast<std::size_t>(c.records), "pump_events_for(10)"));
  EXPECT_TRUE(f.window.results_visible());
}

INSTANTIATE_TEST_SUITE_P(Records, BehaviourFillWidth,
                         ::testing::Values(WidthCase{0, 81}, WidthCase{1, 81}, WidthCase{17, 81},
                                           WidthCase{18, 63}, WidthCase{40, 63}),
                         [](const auto& info) { return std::to_string(info.param.records); });

// A piece of the reply that is no record still becomes a row: empty cells, "次" alone.
TEST(BehaviourFill, PieceThatIsNoRecordGivesABlankRow) {
  ProgramFixture f;
  f.serve("/s/", Reply::ok("[" + record_json("a", "rar", "1M", "1", "2", "s0") + ",{\"junk\":1}," +
                           record_json("c", "zip", "3M", "5", "6", "s2") + "]"));
  run_search(f.program, "ab");
  ASSERT_EQ(f.window.row_count(), 3);
  const std::string times = gbk("次");
  EXPECT_EQ(f.window.state().rows[1], (std::vector<std::string>{"", "", "", times, times, "", ""}));
  EXPECT_EQ(f.window.state().rows[2],
            (std::vector<std::string>{"zip", "c", "3M", "5" + times, "6" + times, "", "s2"}));
}

// ---- The double-click

struct OpenCase {
  const char* name;
  std::vector<std::string> ids;
  std::vector<int> selected;
  std::string path;  // after the web host; empty when nothing may be opened
  friend void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }
};

class BehaviourOpenShare : public ::testing::TestWithParam<OpenCase> {};

TEST_P(BehaviourOpenShare, OpensTheSelectedRowsSharePage) {
  const OpenCase& c = GetParam();
  ProgramFixture f;
  f.add_rows(c.ids);
  f.window.edit().selected_rows = c.selected;
  open_selected_share(f.program);
  EXPECT_EQ(f.window.opened_addresses(),
            c.path.empty() ? std::vector<std::string>{} : std::vector<std::string>{f.web(c.path)});
  // Opening only reads the window.
  EXPECT_TRUE(f.window.log().empty());
  EXPECT_TRUE(f.server.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Selections, BehaviourOpenShare,
    ::testing::Values(OpenCase{"one_row", {"s0", "s1", "s2"}, {1}, "/go/s1"},
                      OpenCase{"several_rows_the_lowest", {"s0", "s1", "s2"}, {2, 0}, "/go/s0"},
                      OpenCase{"no_row", {"s0", "s1", "s2"}, {}, "/go/"},
                      OpenCase{"empty_list", {}, {}, "/go/"}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever the id holds, the address stays on the web host, one line, no raw space.
INSTANTIATE_TEST_SUITE_P(
    Ids, BehaviourOpenShare,
    ::testing::Values(OpenCase{"space", {"a b"}, {0}, "/go/a%20b"},
                      OpenCase{"gbk_bytes", {"\xD6\xD0"}, {0}, "/go/%D6%D0"},
                      OpenCase{"quotes", {"a\"b'c"}, {0}, "/go/a%22b'c"},
                      OpenCase{"angle_brackets", {"<x>"}, {0}, "/go/%3Cx%3E"},
                      OpenCase{"raw_line_break", {"a\r\nb"}, {0}, "/go/a%0D%0Ab"},
                      OpenCase{"encoded_line_break", {"a%0d%0ab"}, {0}, "/go/a%0D%0Ab"},
                      OpenCase{"bare_percent", {"100%"}, {0}, "/go/100%25"},
                      OpenCase{"tab", {"a\tb"}, {0}, "/go/a%09b"},
                      OpenCase{"backslash", {"a\\evil.example"}, {0}, "/go/a%5Cevil.example"},
                      OpenCase{"at_sign", {"@evil.example/x"}, {0}, "/go/@evil.example/x"},
                      OpenCase{"double_slash", {"//evil.example"}, {0}, "/go///evil.example"},
                      OpenCase{"fragment", {"#s1abc"}, {0}, "/go/%23s1abc"},
                      OpenCase{"query", {"s1?x=1#y"}, {0}, "/go/s1%3Fx=1%23y"},
                      OpenCase{"escaped_slash", {"s1\\/abc"}, {0}, "/go/s1%5C/abc"},
                      OpenCase{"dots_inside_segments", {"a..b/.c/d."}, {0}, "/go/a..b/.c/d."},
                      // A dot segment climbs out of "/go/" in every client, encoded or not.
                      OpenCase{"dot_segments", {"../../x"}, {0}, ""},
                      OpenCase{"one_dot_segment", {"a/./b"}, {0}, ""},
                      OpenCase{"only_dots", {".."}, {0}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
