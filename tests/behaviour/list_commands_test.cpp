// What a user does with the list next: the context menu's states, the copied texts, the
// exported CSV byte for byte, and stopping a check at each of its moments.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "behaviour/desktop.h"
#include "search/list_commands.h"
#include "tests/behaviour/program_fixture.h"

using namespace orvane;
using namespace orvane::test;

namespace {

// The clipboard and the save dialog, recorded; the dialog answers with `next_path`.
struct RecordingDesktop : Desktop {
  // Each `copy_text` call, in order, so tests can check both how many copies were made and what
  // each held.
  std::vector<std::string> copied;
  std::vector<std::string> offered_names;
  // Returned unchanged for every dialog. CancelledDialogWritesNothing leaves it as constructed.
  std::string next_path;
  bool copy_text(const std::string& text) override {
    copied.push_back(text);
    return true;
  }
  std::string choose_save_path(const SaveDialog& dialog) override {
    offered_names.push_back(dialog.suggested_name);
    return next_path;
  }
};

// Builds the check button's GBK caption from three counts, in the order `counts[0..2]` is filled
// in the stop tests.
std::string summary(int normal, int invalid, int unknown) {
  return gbk("正常：") + std::to_string(normal) + gbk("，失效：") + std::to_string(invalid) +
         gbk("，未知：") + std::to_string(unknown);
}

// Reads in binary, so the CRLF line ends and leading bytes are compared as written.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// A folder of its own for each test, removed afterwards.
struct TempFolder {
  std::filesystem::path path;
  TempFolder() {
    // ctest runs each test in a process of its own, several at once: the name must differ
    // between processes, not only within one.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::random_device random;
    // `create_directories` returns false when the folder already exists, so a name clash draws
    // another random number.
    do {
      std::string name = std::string("orvane-list-") + test->test_suite_name() + "-" +
                         test->name() + "-" + std::to_string(random());
      // Names of parameterised tests contain '/', which would otherwise create a nested path.
      std::replace(name.begin(), name.end(), '/', '_');  // parameterised tests' names
      path = std::filesystem::temp_directory_path() / name;
    } while (!std::filesystem::create_directories(path));
  }
  ~TempFolder() {
    // The `error_code` overload keeps the destructor from throwing if removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string utf8(const std::string& name) const {
    // Treats the name as UTF-8 bytes, so names such as 列表.csv become the intended path. The full
    // path is then returned as UTF-8.
    const std::u8string text =
        (path / std::filesystem::path(std::u8string(name.begin(), name.end()))).u8string();
    return std::string(text.begin(), text.end());
  }
};

// One flag per menu item, in menu order: open, copy link, copy normal links, export, stop.
std::vector<bool> enabled_flags(const Program& program) {
  std::vector<bool> flags;
  for (const ListMenuItem& item : results_menu(program)) flags.push_back(item.enabled);
  return flags;
}

// ---- The menu: its items in order, and which apply

TEST(BehaviourListMenu, ItemsInOrderWithTheirTexts) {
  ProgramFixture f;
  std::vector<std::string> texts;
  for (const ListMenuItem& item : results_menu(f.program)) texts.push_back(item.text);
  // The texts are compared in GBK, as the menu holds them.
  EXPECT_EQ(texts,
            (std::vector<std::string>{gbk("打开分享页"), gbk("复制链接"), gbk("复制全部正常链接"),
                                      gbk("导出列表…"), gbk("停止检查")}));
}

struct MenuCase {
  const char* name;
  // Empty entries leave a row unchecked. Each entry is converted to GBK into column 5.
  std::vector<const char*> statuses;  // one per row, UTF-8
  std::vector<int> selected;
  bool list_shown;
  // open, copy link, copy normal links, export, stop
  std::vector<bool> enabled;
  // Lets gtest print a case by its name in failure messages.
  friend void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }
};

class BehaviourListMenuStates : public ::testing::TestWithParam<MenuCase> {};

TEST_P(BehaviourListMenuStates, EnabledAsTheListStands) {
  const MenuCase& c = GetParam();
  ProgramFixture f;
  // Every row gets the id "s". Only statuses, selection and visibility vary between cases.
  f.add_rows(std::vector<std::string>(c.statuses.size(), "s"));
  for (std::size_t row = 0; row < c.statuses.size(); ++row)
    f.window.edit().rows[row][5] = gbk(c.statuses[row]);
  f.window.edit().selected_rows = c.selected;
  f.window.edit().results_visible = c.list_shown;
  // Across the cases: open and copy link need a selected row, copying normal links needs some 正常
  // row, export needs the list shown, and stop stays disabled because no check is running.
  EXPECT_EQ(enabled_flags(f.program), c.enabled);
  EXPECT_EQ(results_menu(f.program).size(), 5u);  // disabled, never missing
}

INSTANTIATE_TEST_SUITE_P(
    Lists, BehaviourListMenuStates,
    ::testing::Values(
        MenuCase{"empty_list", {}, {}, true, {false, false, false, true, false}},
        MenuCase{"no_selection", {"", ""}, {}, true, {false, false, false, true, false}},
        MenuCase{"selected_unchecked", {"", ""}, {1}, true, {true, true, false, true, false}},
        MenuCase{"one_normal", {"失效", "正常"}, {0}, true, {true, true, true, true, false}},
        MenuCase{"only_invalid_and_unknown",
                 {"失效", "未知"},
                 {0},
                 true,
                 {true, true, false, true, false}},
        // A search is filling the hidden list: nothing in it to act on yet.
        MenuCase{"list_hidden", {"正常"}, {0}, false, {false, false, false, false, false}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Opening and copying

TEST(BehaviourListCommands, OpenAndCopyLinkUseTheDoubleClicksAddress) {
  ProgramFixture f;
  RecordingDesktop desktop;
  f.add_rows({"first", "a b\\c%zz"});
  f.window.edit().selected_rows = {1};
  // Both commands act on the selected row 1, not row 0.
  run_list_command(f.program, desktop, ListCommand::OpenShare);
  run_list_command(f.program, desktop, ListCommand::CopyLink);
  f.double_click_list();
  // The id with a space, a backslash and "%zz" goes to `share_page_address` as it stands. The menu
  // commands must yield that same address.
  const std::string address = share_page_address(f.program.endpoints, "a b\\c%zz");
  // Two openings: one from OpenShare and one from the double-click. CopyLink copies the same text
  // once.
  EXPECT_EQ(f.window.opened_addresses(), std::vector<std::string>(2, address));
  EXPECT_EQ(desktop.copied, std::vector<std::string>{address});
}

// Row 0 is 失效 and row 1 unchecked, nothing is selected, and no check runs. So none of the four
// commands applies.
TEST(BehaviourListCommands, DisabledCommandsDoNothing) {
  ProgramFixture f;
  RecordingDesktop desktop;
  f.add_rows({"a", "b"});
  f.window.edit().rows[0][5] = gbk("失效");
  for (ListCommand command : {ListCommand::OpenShare, ListCommand::CopyLink,
                              ListCommand::CopyNormalLinks, ListCommand::StopCheck})
    run_list_command(f.program, desktop, command);
  EXPECT_TRUE(f.window.opened_addresses().empty());
  EXPECT_TRUE(desktop.copied.empty());
  EXPECT_TRUE(f.window.log().empty());
}

TEST(BehaviourListCommands, CopyNormalLinksOneALineInListOrder) {
  ProgramFixture f;
  RecordingDesktop desktop;
  f.add_rows({"n0", "gone", "n2", "odd", "blank", "n5"});
  // An empty status counts as unchecked, so only rows 0, 2 and 5 are copied.
  const char* statuses[] = {"正常", "失效", "正常", "未知", "", "正常"};
  for (int row = 0; row < 6; ++row) f.window.edit().rows[row][5] = gbk(statuses[row]);
  run_list_command(f.program, desktop, ListCommand::CopyNormalLinks);
  // The lines are joined with "\n" and no trailing line end, in one copy.
  EXPECT_EQ(desktop.copied, std::vector<std::string>{f.web("/go/n0") + "\n" + f.web("/go/n2") +
                                                     "\n" + f.web("/go/n5")});
}

// A dot-segment id has no address: the double-click opens nothing, so the menu offers nothing
// to open or copy for it, and a stale "正常" on it adds no empty line.
TEST(BehaviourListCommands, RowWithoutAnAddressHasNothingToOpenOrCopy) {
  ProgramFixture f;
  RecordingDesktop desktop;
  f.add_rows({"n0", "..", "n2"});
  for (int row = 0; row < 3; ++row) f.window.edit().rows[row][5] = gbk("正常");
  f.window.edit().selected_rows = {1};
  // Row 1 is selected but has no address, so open and copy link are disabled. The other 正常 rows
  // keep copying normal links enabled.
  EXPECT_EQ(enabled_flags(f.program), (std::vector<bool>{false, false, true, true, false}));
  run_list_command(f.program, desktop, ListCommand::CopyLink);
  run_list_command(f.program, desktop, ListCommand::CopyNormalLinks);
  EXPECT_TRUE(f.window.opened_addresses().empty());
  EXPECT_EQ(desktop.copied, std::vector<std::string>{f.web("/go/n0") + "\n" + f.web("/go/n2")});
}

// ---- The CSV

struct CsvCase {
  const char* name;
  std::vector<std::string> cells;  // the seven cells of one row, GBK
  std::string line;                // the row's CSV line, UTF-8, without the address
  friend void PrintTo(const CsvCase& c, std::ostream* os) { *os << c.name; }
};

// Only the type, title, status and id vary. Size, views and downloads are fixed, so each expected
// line ends with the same cells.
std::vector<std::string> row_of(const char* type, const char* title, const char* status = "",
                                const char* id = "s1") {
  return {gbk(type), gbk(title), "3M", gbk("12次"), gbk("5次"), gbk(status), id};
}

class BehaviourCsv : public ::testing::TestWithParam<CsvCase> {};

TEST_P(BehaviourCsv, RowBytes) {
  const CsvCase& c = GetParam();
  ProgramFixture f;
  f.window.edit().rows = {c.cells};
  // The expected address comes from the same function the double-click uses, so only the other
  // cells' encoding is under test here.
  const std::string address = share_page_address(f.program.endpoints, c.cells[6]);
  // Cells go in as GBK and the CSV comes out as UTF-8. It starts with three fixed bytes, then the
  // header, then one CRLF-ended line per row.
  const std::string expected = "\xEF\xBB\xBF" +
                               std::string("类型,标题,大小,浏览,下载,状态,链接\r\n") + c.line +
                               "," + address + "\r\n";
  EXPECT_EQ(results_csv(f.window, f.program.endpoints), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BehaviourCsv,
    ::testing::Values(
        CsvCase{"plain", row_of("rar", "电影 合集", "正常"), "rar,电影 合集,3M,12次,5次,正常"},
        CsvCase{"comma", row_of("rar", "a,b"), "rar,\"a,b\",3M,12次,5次,"},
        CsvCase{"quotes", row_of("rar", "say \"hi\""), "rar,\"say \"\"hi\"\"\",3M,12次,5次,"},
        CsvCase{"line_breaks", row_of("rar", "one\r\ntwo\nthree\rfour"),
                "rar,\"one\r\ntwo\nthree\rfour\",3M,12次,5次,"},
        CsvCase{"formula_equals", row_of("rar", "=HYPERLINK(\"x\")"),
                "rar,\"'=HYPERLINK(\"\"x\"\")\",3M,12次,5次,"},
        CsvCase{"formula_plus", row_of("+rar", "+1"), "'+rar,'+1,3M,12次,5次,"},
        CsvCase{"formula_minus", row_of("rar", "-2+3"), "rar,'-2+3,3M,12次,5次,"},
        CsvCase{"formula_at", row_of("rar", "@SUM(A1)"), "rar,'@SUM(A1),3M,12次,5次,"},
        CsvCase{"formula_sign_inside", row_of("rar", "a=b-c"), "rar,a=b-c,3M,12次,5次,"},
        CsvCase{"leading_space", row_of("rar", " =x"), "rar, =x,3M,12次,5次,"},
        CsvCase{"empty_cells", {"", "", "", "", "", "", ""}, ",,,,,"},
        // An id that is no plain token still gives the address the double-click opens.
        CsvCase{"odd_share_id", row_of("rar", "t", "", "a b\"c\"<>"), "rar,t,3M,12次,5次,"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BehaviourCsv, QuotedAddressAndEveryRowInOrder) {
  ProgramFixture f;
  f.window.edit().rows = {row_of("rar", "a", "正常", "x1"), row_of("zip", "b", "失效", "x2")};
  const std::string csv = results_csv(f.window, f.program.endpoints);
  EXPECT_EQ(csv, "\xEF\xBB\xBF" + std::string("类型,标题,大小,浏览,下载,状态,链接\r\n") +
                     "rar,a,3M,12次,5次,正常," + f.web("/go/x1") + "\r\n" +
                     "zip,b,3M,12次,5次,失效," + f.web("/go/x2") + "\r\n");
  // An address with a comma in it is quoted like any other field.
  f.program.endpoints.web_host = "http://h,1";
  EXPECT_NE(results_csv(f.window, f.program.endpoints).find("\"http://h,1/go/x1\"\r\n"),
            std::string::npos);
}

// ---- Export into a file

TEST(BehaviourExport, WritesTheCsvIntoTheChosenFileReplacingIt) {
  ProgramFixture f;
  RecordingDesktop desktop;
  TempFolder folder;
  f.window.edit().rows = {row_of("rar", "a", "正常", "x1")};
  desktop.next_path = folder.utf8("列表.csv");
  // A longer file already at the path must be replaced whole, so no tail of it may survive the
  // shorter CSV.
  std::ofstream(folder.path / std::filesystem::path(u8"列表.csv")) << "an older, longer file";
  run_list_command(f.program, desktop, ListCommand::ExportList);
  // The dialog suggests the name 分享列表.csv, whatever path is finally chosen.
  EXPECT_EQ(desktop.offered_names, std::vector<std::string>{gbk("分享列表.csv")});
  EXPECT_EQ(read_file(folder.path / std::filesystem::path(u8"列表.csv")),
            results_csv(f.window, f.program.endpoints));
  EXPECT_TRUE(f.window.messages().empty());
}

TEST(BehaviourExport, EmptyListGivesTheTitlesAlone) {
  ProgramFixture f;
  RecordingDesktop desktop;
  TempFolder folder;
  desktop.next_path = folder.utf8("empty.csv");
  run_list_command(f.program, desktop, ListCommand::ExportList);
  EXPECT_EQ(read_file(folder.path / "empty.csv"),
            "\xEF\xBB\xBF" + std::string("类型,标题,大小,浏览,下载,状态,链接\r\n"));
}

TEST(BehaviourExport, CancelledDialogWritesNothing) {
  ProgramFixture f;
  RecordingDesktop desktop;
  f.add_rows({"a"});
  run_list_command(f.program, desktop, ListCommand::ExportList);
  // The dialog was still offered once. Its answer wrote nothing and logged nothing.
  EXPECT_EQ(desktop.offered_names.size(), 1u);
  EXPECT_TRUE(f.window.log().empty());
}

TEST(BehaviourExport, UnwritableFileSaysSoAndKeepsTheList) {
  ProgramFixture f;
  RecordingDesktop desktop;
  TempFolder folder;
  f.window.edit().rows = {row_of("rar", "a", "正常", "x1")};
  const WindowState before = f.window.state();
  for (const std::string& path :
       {folder.utf8("missing/list.csv"), folder.utf8("")}) {  // no such folder; a folder
    f.window.clear_log();
    desktop.next_path = path;
    run_list_command(f.program, desktop, ListCommand::ExportList);
    // The message ends with the chosen path converted to GBK, and each attempt logs only this.
    EXPECT_EQ(f.window.log(),
              std::vector<std::string>{"message=" + gbk("无法写入文件，列表没有导出：") +
                                       utf8_to_gbk(path)});
  }
  // A failed export leaves the rows as they were.
  EXPECT_EQ(f.window.state().rows, before.rows);
}

// ---- Stopping a check

constexpr int kRows = 4;

class BehaviourStopCheck : public ::testing::TestWithParam<int> {};

// Stopped in the wait after row `k`: k requests, k verdicts, the rest empty, the counts so
// far on the button, and the window as a finished check leaves it.
TEST_P(BehaviourStopCheck, EndsAfterTheRowItIsOn) {
  const int k = GetParam();
  ProgramFixture f;
  RecordingDesktop desktop;
  // These replies produce the verdicts 正常, 失效, 未知 and 正常 for s0 to s3, matching `verdicts` below.
  f.serve("/go/s0", Reply::ok("alive"));
  f.serve("/go/s1", Reply::ok("<p class=\"share_nofound_des\">"));
  f.serve("/go/s2", Reply::ok("<p class=\"module-error\">"));
  f.serve("/go/s3", Reply::ok("alive"));
  f.add_rows({"s0", "s1", "s2", "s3"});
  // A previous check's verdicts: the rows this run does not reach lose them.
  for (auto& row : f.window.edit().rows) row[5] = gbk("正常");
  bool stop_enabled = false;
  // The stop is run from inside the check's own wait, so `check_all_shares` must notice it when
  // the wait returns.
  f.window.during(Moment::Wait, k, [&] {
    // The stop item's state is read just before stopping, while the check still runs.
    stop_enabled = enabled_flags(f.program)[4];
    f.window.note("stop");
    run_list_command(f.program, desktop, ListCommand::StopCheck);
  });
  check_all_shares(f.program);

  EXPECT_TRUE(stop_enabled);
  EXPECT_EQ(f.server.requests().size(), static_cast<std::size_t>(k));
  const char* verdicts[] = {"正常", "失效", "未知", "正常"};
  int counts[3] = {0, 0, 0};
  for (int row = 0; row < kRows; ++row) {
    EXPECT_EQ(f.window.cell(row, 5), row < k ? gbk(verdicts[row]) : "") << row;
    // Indexes 0, 1 and 2 count 正常, 失效 and 未知. For example, k = 3 gives {1, 1, 1}, and k = 4 gives
    // {2, 1, 1}.
    if (row < k) ++counts[row == 1 ? 1 : row == 2 ? 2 : 0];
  }
  std::vector<std::string> after_stop;
  const std::vector<std::string> log = f.window.log();
  // Takes the log from "stop" onward, dropping cell writes (`rfind` at 0 tests for the "cell("
  // prefix). Three window updates must follow the stop, and nothing else.
  for (auto it = std::find(log.begin(), log.end(), "stop"); it != log.end(); ++it)
    if (it->rfind("cell(", 0) != 0) after_stop.push_back(*it);
  EXPECT_EQ(after_stop, (std::vector<std::string>{
                            "stop", "check_caption=" + summary(counts[0], counts[1], counts[2]),
                            "check_enabled=1", "check_picture_visible=0"}));
  EXPECT_FALSE(f.program.checking);
  EXPECT_EQ(f.program.check_run, nullptr);
  EXPECT_FALSE(enabled_flags(f.program)[4]);
}

// Range stops before its end, so k runs from 1 to 4.
INSTANTIATE_TEST_SUITE_P(EachRow, BehaviourStopCheck, ::testing::Range(1, kRows + 1));

TEST(BehaviourStopCheck, NewCheckStartedInsideTheStoppedOnesWaitRunsWhole) {
  ProgramFixture f;
  RecordingDesktop desktop;
  f.serve_default(Reply::ok("alive"));
  f.add_rows({"a", "b", "c"});
  f.window.during(Moment::Wait, 1, [&] {
    run_list_command(f.program, desktop, ListCommand::StopCheck);
    f.click_check();  // enabled again: a whole new check, inside the old one's wait
  });
  check_all_shares(f.program);
  // The stopped check made one request, then the new one checked all three rows, so the caption
  // counts three 正常.
  EXPECT_EQ(f.server.requests().size(), 4u);  // one, then three
  EXPECT_EQ(f.window.state().check_caption, summary(3, 0, 0));
  EXPECT_TRUE(f.window.state().check_enabled);
  EXPECT_FALSE(f.program.checking);
  EXPECT_EQ(f.program.check_run, nullptr);
}

TEST(BehaviourStopCheck, StopThenCloseTouchesNothingMore) {
  ProgramFixture f;
  RecordingDesktop desktop;
  f.serve_default(Reply::ok("alive"));
  f.add_rows({"a", "b"});
  f.window.during(Moment::Wait, 1, [&] {
    run_list_command(f.program, desktop, ListCommand::StopCheck);
    // The second stop finds nothing running and must add nothing to the log.
    run_list_command(f.program, desktop, ListCommand::StopCheck);  // a second stop: nothing
    f.window.close();
  });
  check_all_shares(f.program);
  EXPECT_EQ(f.window.log().back(), "close");
  // Only the stop writes a caption. The close must not trigger another update or another request.
  EXPECT_EQ(f.window.log_of({"check_caption"}).size(), 1u);
  EXPECT_EQ(f.server.requests().size(), 1u);
}

}  // namespace
