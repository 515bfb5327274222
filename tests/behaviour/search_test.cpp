// The search command: which keywords it refuses, the address it asks, and what each kind of
// reply shows, in the order the window is changed.
#include <gtest/gtest.h>

#include <ostream>
#include <utility>

#include "search/search_reply.h"
#include "tests/behaviour/program_fixture.h"
#include "tests/support/error_page.h"
#include "tests/support/search_cases.h"

using namespace orvane;
using namespace orvane::test;

namespace {

// ---- Keywords refused before anything is asked

class BehaviourSearchRefusal : public ::testing::TestWithParam<RefusedKeyword> {};

// Each refused keyword must leave exactly one log entry, the message box. Comparing the whole log
// catches any control write, and the empty request list proves the server was never asked.
TEST_P(BehaviourSearchRefusal, ShowsOnlyTheMessage) {
  const RefusedKeyword& c = GetParam();
  ProgramFixture f;
  // The case sets whether a share check counts as running before the search starts.
  f.program.checking = c.checking;
  run_search(f.program, c.keyword);
  // Nothing but the box: no request, no flag, no control touched.
  EXPECT_EQ(f.window.log(), std::vector<std::string>{"message=" + gbk(c.message)});
  // A refused search never raises the searching flag, unlike the early stops further down, which
  // leave it set.
  EXPECT_FALSE(f.program.searching);
  EXPECT_TRUE(f.server.requests().empty());
}

// The cases come from refused_keywords(), and each test is named after the case's name field.
INSTANTIATE_TEST_SUITE_P(Keywords, BehaviourSearchRefusal, ::testing::ValuesIn(refused_keywords()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The request: keyword encoding and the order suffix

class BehaviourSearchAddress : public ::testing::TestWithParam<SearchAddress> {};

// The reply is fixed, so only the request target varies. The three order buttons are set from the
// case, so the expected target checks the order suffix together with the keyword encoding.
TEST_P(BehaviourSearchAddress, AsksTheApiHost) {
  const SearchAddress& c = GetParam();
  ProgramFixture f;
  // "empty" is the nothing-found reply, so the search ends without rows and only the address is
  // left to check.
  f.serve("/s/", Reply::ok("empty"));
  f.window.edit().order = {{OrderButton::Default, c.by_default},
                           {OrderButton::ByUpdateTime, c.by_time},
                           {OrderButton::ByViews, c.by_views}};
  run_search(f.program, c.keyword);
  // Exactly one request must have gone to "/s/", and its target must equal the case's.
  EXPECT_EQ(f.targets_of("/s/"), std::vector<std::string>{c.target});
  // No message box, because an accepted keyword is never refused.
  EXPECT_TRUE(f.window.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Keywords, BehaviourSearchAddress, ::testing::ValuesIn(search_addresses()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The keyword box's Enter

struct KeywordBoxCase {
  const char* name;
  std::string text;
  // The state of the search button at the moment Enter is pressed.
  bool search_enabled;
  // Targets expected under "/s/": one for a search, none when Enter is ignored.
  std::vector<std::string> targets;
  friend void PrintTo(const KeywordBoxCase& c, std::ostream* os) { *os << c.name; }
};

class BehaviourKeywordBox : public ::testing::TestWithParam<KeywordBoxCase> {};

// Enter searches the box's text with its outer spaces trimmed, and the box keeps the text as
// typed.
TEST_P(BehaviourKeywordBox, EnterSearchesTheTrimmedText) {
  const KeywordBoxCase& c = GetParam();
  ProgramFixture f;
  f.serve("/s/", Reply::ok("empty"));
  f.window.edit().keyword = c.text;
  f.window.edit().search_enabled = c.search_enabled;
  // press_enter stands for Enter in the keyword box.
  f.press_enter();
  EXPECT_EQ(f.targets_of("/s/"), c.targets);
  EXPECT_EQ(f.window.state().keyword, c.text);  // the search never writes the box
  EXPECT_TRUE(f.window.messages().empty());
}

// In the first case, " a b" plus the trailing full-width space trims to "a b". Every byte is
// percent-encoded, letters included, giving %61%20%62. In the second case, Enter is ignored while
// the button is disabled, so no request goes out.
INSTANTIATE_TEST_SUITE_P(
    Texts, BehaviourKeywordBox,
    ::testing::Values(
        // 　 is the full-width space.
        KeywordBoxCase{"spaces_trimmed_inner_kept", " a b\xA1\xA1", true, {"/s/?kw=%61%20%62"}},
        KeywordBoxCase{"ignored_while_the_button_is_disabled", "ab", false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- What each reply shows

enum class Shown { ConnectionProblem, NothingFound, Refusal, Rows };

// A reply's status and body, paired with the outcome the window must show for it.
struct ReplyCase {
  const char* name;
  int status;  // 0: nothing listens on the API host
  std::string body;
  Shown shown;
  friend void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }
};

// An XHTML page that opens with an XML declaration and whose only braces belong to CSS. The cases
// expect it to read as the server refusing the keyword, under 200 and under 403 alike.
const std::string kRefusalPage =
    "<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><style>p { "
    "color: red; }</style></head><body><p>refused</p></body></html>";

// The window's changes for each outcome, the request included.
std::vector<std::string> expected_log(const ReplyCase& c, const std::string& request) {
  // Every outcome starts by hiding the results list, before any request.
  std::vector<std::string> log = {"results_visible=0"};
  // The request line appears in the log only when a server answered. With status 0 nothing
  // listens, so there is none.
  if (c.status != 0) log.push_back(request);
  switch (c.shown) {
    case Shown::ConnectionProblem:
    case Shown::NothingFound:
      // Both outcomes show the message picture at 500x150 and differ only in which picture is set.
      log.insert(log.end(), {"message_picture_visible=1",
                             c.shown == Shown::NothingFound ? "message_picture=NothingFound"
                                                            : "message_picture=ConnectionProblem",
                             "message_picture_size=500x150"});
      break;
    // A refusal shows the message box alone, with no picture.
    case Shown::Refusal:
      log.push_back("message=" + gbk("你搜索的关键字太短或太长了吧？"));
      break;
    case Shown::Rows:
      break;  // checked row by row below
  }
  return log;
}

class BehaviourSearchReply : public ::testing::TestWithParam<ReplyCase> {};

// Status 0 points the API host at kNobodyListens so the connection fails. Any other status is
// served on "/s/".
TEST_P(BehaviourSearchReply, ShowsWhatTheReplyHolds) {
  const ReplyCase& c = GetParam();
  ProgramFixture f;
  if (c.status == 0)
    f.program.endpoints.api_host = kNobodyListens;
  else
    f.serve("/s/", Reply::status(c.status, c.body));
  // The earlier row shows whether the list was cleared: an early stop keeps it, while a data reply
  // replaces it.
  f.add_rows({"old"});  // an earlier search's rows
  run_search(f.program, "ab");

  // For every outcome but rows, the whole window log must match expected_log. The keyword "ab" is
  // sent as %61%62.
  if (c.shown != Shown::Rows) {
    EXPECT_EQ(f.window.log(), expected_log(c, "GET /s/?kw=%61%62"));
    // An early stop leaves the flag set and the earlier rows hidden in the list.
    EXPECT_TRUE(f.program.searching);
    EXPECT_EQ(f.window.row_count(), 1);
    EXPECT_FALSE(f.window.results_visible());
    // The log holds no search_enabled write, so the button keeps its starting state.
    EXPECT_TRUE(f.window.search_enabled());
    return;
  }
  // The expected rows come from parse_search_reply on the same body. The list must hold one row
  // per parsed record, in order, with the share id in column 6.
  const std::vector<SearchRecord> records = parse_search_reply(c.body);
  ASSERT_EQ(f.window.row_count(), static_cast<int>(records.size()));
  for (int row = 0; row < f.window.row_count(); ++row)
    EXPECT_EQ(f.window.cell(row, 6), records[static_cast<std::size_t>(row)].share_id);
  // A search that carried data clears the flag and shows the list.
  EXPECT_FALSE(f.program.searching);
  EXPECT_TRUE(f.window.results_visible());
  EXPECT_TRUE(f.window.messages().empty());
}

// The status alone does not decide the outcome. "empty" under 503 still reads as nothing found,
// and the refusal page under 403 as a refusal. Records under 500, an empty 200 or 204, and every
// proxy page, even one holding the share-not-found marker, count as a connection problem.
// "empty\n" and a page without braces are read as data.
INSTANTIATE_TEST_SUITE_P(
    Replies, BehaviourSearchReply,
    ::testing::Values(
        ReplyCase{"unreachable", 0, "", Shown::ConnectionProblem},
        ReplyCase{"empty_200", 200, "", Shown::ConnectionProblem},
        ReplyCase{"empty_204", 204, "", Shown::ConnectionProblem},
        ReplyCase{"nothing_found", 200, "empty", Shown::NothingFound},
        ReplyCase{"nothing_found_with_503", 503, "empty", Shown::NothingFound},
        ReplyCase{"xhtml_refusal", 200, kRefusalPage, Shown::Refusal},
        ReplyCase{"xhtml_refusal_with_403", 403, kRefusalPage, Shown::Refusal},
        ReplyCase{"records_with_500", 500, reply_of(4), Shown::ConnectionProblem},
        ReplyCase{"proxy_page_301", 301, proxy_error_page(301), Shown::ConnectionProblem},
        ReplyCase{"proxy_page_404", 404, proxy_error_page(404), Shown::ConnectionProblem},
        ReplyCase{"proxy_page_429", 429, proxy_error_page(429), Shown::ConnectionProblem},
        ReplyCase{"proxy_page_502", 502, proxy_error_page(502), Shown::ConnectionProblem},
        ReplyCase{"proxy_page_504", 504, proxy_error_page(504), Shown::ConnectionProblem},
        ReplyCase{"share_marker_with_404", 404,
                  proxy_error_page(404, "<div class=\"share_nofound_des\">x</div>"),
                  Shown::ConnectionProblem},
        ReplyCase{"records", 200, reply_of(4), Shown::Rows},
        // Braces of CSS or script, none a record: someone else's page, no data.
        ReplyCase{"page_with_braces_200", 200, proxy_error_page(200), Shown::ConnectionProblem},
        ReplyCase{"empty_and_line_break", 200, "empty\n", Shown::Rows},
        ReplyCase{"captive_portal_login_page", 200,
                  "<!DOCTYPE html><html><head><title>Guest Wi-Fi</title><style>\n"
                  "body { font-family: sans-serif; } .login { margin: 2em auto; }\n"
                  "</style><script>function accept() { if (!terms.checked) { return false; } "
                  "form.submit(); }</script></head><body><form action=\"/login\">"
                  "<input name=\"room\"></form></body></html>",
                  Shown::ConnectionProblem},
        ReplyCase{"maintenance_page", 200,
                  "<html><head><style>h1{color:#c00}p{margin:0}</style></head><body><h1>"
                  "\xCF\xB5\xCD\xB3\xCE\xAC\xBB\xA4\xD6\xD0</h1><p>back soon</p></body></html>",
                  Shown::ConnectionProblem},
        // One record is enough to list every piece, the paging object's included.
        ReplyCase{"records_and_a_paging_object", 200,
                  "[" + record_json("a", "rar", "1M", "1", "2", "s1") + "," +
                      record_json("b", "pdf", "2M", "3", "4", "s2") +
                      R"(],"page":{"now":"1","all":"3"})",
                  Shown::Rows},
        ReplyCase{"page_without_braces", 200, "<html><body>Service unavailable</body></html>",
                  Shown::Rows}),
    [](const auto& info) { return std::string(info.param.name); });

// The whole course of a search with data, every write in order.
TEST(BehaviourSearch, DataReplyFillsTheListInOrder) {
  ProgramFixture f;
  // Title sent escaped, file type with %u, a raw GBK share id, empty counts.
  f.serve("/s/", Reply::ok("[" +
                           record_json("\\u4e2d\\u6587 book", "%u538b%u7f29", "12M", "7", "",
                                       "s\xD6\xD0x") +
                           "," + record_json("plain", "rar", "1K", "", "3", "s2") + "]"));
  // The caption holds a previous summary and the check button starts disabled. The data reply must
  // re-enable the button and replace the caption.
  f.window.edit().check_caption = gbk("正常：1，失效：0，未知：0");
  f.window.edit().check_enabled = false;
  run_search(f.program, "ab");

  // The counts in columns 3 and 4 end in this character. An empty count gives the character alone,
  // so "7" becomes "7" followed by it.
  const std::string times = gbk("次");
  // Order expected: hide the list, request, clear the rows, disable search, then show the Loading
  // picture at 146x95. The width is set once, 81 for two rows. Each row is appended, cells 0 to 4
  // and 6 are written, never 5, and a 10 ms pause follows. The escaped title and the %u file type
  // arrive decoded, and the raw GBK id passes into column 6 unchanged. Last come the check button,
  // its caption, the list shown, the picture hidden and search re-enabled.
  const std::vector<std::string> expected = {
      "results_visible=0",
      "GET /s/?kw=%61%62",
      "delete_all_rows",
      "search_enabled=0",
      "message_picture_visible=1",
      "message_picture=Loading",
      "message_picture_size=146x95",
      "status_column_width=81",
      "append_row=0",
      "cell(0,0)=" + gbk("压缩"),
      "cell(0,1)=" + gbk("中文") + " book",
      "cell(0,2)=12M",
      "cell(0,3)=7" + times,
      "cell(0,4)=" + times,
      "cell(0,6)=s\xD6\xD0x",
      "pump_events_for(10)",
      "append_row=1",
      "cell(1,0)=rar",
      "cell(1,1)=plain",
      "cell(1,2)=1K",
      "cell(1,3)=" + times,
      "cell(1,4)=3" + times,
      "cell(1,6)=s2",
      "pump_events_for(10)",
      "check_enabled=1",
      "check_caption=" + gbk("马上一键检查所有分享是否失效？"),
      "results_visible=1",
      "message_picture_visible=0",
      "search_enabled=1",
  };
  // The log must match exactly, so any extra write or change of order fails.
  EXPECT_EQ(f.window.log(), expected);
  EXPECT_FALSE(f.program.searching);
}

// A stop before the data keeps `searching` set: the check refuses until a search carries data.
TEST(BehaviourSearch, EarlyStopKeepsSearchingUntilDataArrives) {
  ProgramFixture f;
  int calls = 0;
  // The handler counts calls: the second answers with an empty body, a connection problem, and
  // every other call with two records.
  f.serve("/s/", [&calls](const Request&) { return Reply::ok(++calls == 2 ? "" : reply_of(2)); });
  run_search(f.program, "ab");  // data
  // The second search stops early. Its two rows stay in the list but hidden, and searching stays
  // set.
  run_search(f.program, "ab");  // connection problem: the rows stay, hidden
  EXPECT_TRUE(f.program.searching);
  EXPECT_EQ(f.window.row_count(), 2);
  EXPECT_FALSE(f.window.results_visible());

  // The check is refused while searching is set, even with two rows listed.
  f.click_check();
  EXPECT_EQ(f.window.messages(), std::vector<std::string>{gbk("正在搜索中...稍等一会再检查！")});
  // No share page was fetched for the first row.
  EXPECT_TRUE(f.targets_of("/go/s0").empty());

  // The third call carries data again, which clears the flag, shows the list and hides the
  // picture.
  run_search(f.program, "ab");
  EXPECT_FALSE(f.program.searching);
  EXPECT_TRUE(f.window.results_visible());
  EXPECT_FALSE(f.window.state().message_picture_visible);
}

TEST(BehaviourSearch, SecondSearchReplacesTheRows) {
  ProgramFixture f;
  int calls = 0;
  // The first call lists three records and every later one a single record with id "new".
  f.serve("/s/", [&calls](const Request&) {
    return Reply::ok(++calls == 1 ? reply_of(3)
                                  : "[" + record_json("x", "", "", "", "", "new") + "]");
  });
  run_search(f.program, "ab");
  run_search(f.program, "cd");
  // One row, not four, proves the rows were deleted before the second fill.
  ASSERT_EQ(f.window.row_count(), 1);
  EXPECT_EQ(f.window.cell(0, 6), "new");
}

// A paging object after the records is a row too: its ids and fields empty, "次" alone after
// both counts.
TEST(BehaviourSearch, PagingObjectIsARowOfItsOwn) {
  ProgramFixture f;
  f.serve("/s/", Reply::ok("[" + record_json("a", "rar", "1M", "1", "2", "s1") + "," +
                           record_json("b", "pdf", "2M", "3", "4", "s2") +
                           R"(],"page":{"now":"1","all":"3"})"));
  run_search(f.program, "ab");
  // Two records plus the paging object make three rows.
  ASSERT_EQ(f.window.row_count(), 3);
  EXPECT_EQ(f.window.cell(0, 6), "s1");
  EXPECT_EQ(f.window.cell(1, 6), "s2");
  EXPECT_EQ(f.window.cell(2, 6), "");
  EXPECT_EQ(f.window.cell(2, 1), "");
  EXPECT_EQ(f.window.cell(2, 3), gbk("次"));
  EXPECT_EQ(f.window.cell(2, 4), gbk("次"));
}

// The status column narrows once 18 rows or more make the list scroll.
class BehaviourStatusColumn : public ::testing::TestWithParam<std::pair<int, int>> {};

// Each case pairs a record count with the status column's expected width.
TEST_P(BehaviourStatusColumn, WidthFollowsTheNumberOfRecords) {
  const auto [records, width] = GetParam();
  ProgramFixture f;
  // A reply without any record still carries data: "empty" followed by a line break.
  f.serve("/s/", Reply::ok(records ? reply_of(records) : "empty\n"));
  run_search(f.program, "ab");
  ASSERT_EQ(f.window.row_count(), records);
  // The width is 81 up to 17 rows and 63 from 18 on.
  EXPECT_EQ(f.window.state().status_column_width, width);
  EXPECT_TRUE(f.window.results_visible());
  for (int row = 0; row < records; ++row) {
    EXPECT_EQ(f.window.cell(row, 6), "s" + std::to_string(row));
    // A search leaves the status column empty.
    EXPECT_EQ(f.window.cell(row, 5), "");
  }
}

// 17 and 18 sit on either side of the boundary, and 0 checks a data reply with no record.
INSTANTIATE_TEST_SUITE_P(Widths, BehaviourStatusColumn,
                         ::testing::Values(std::pair{0, 81}, std::pair{17, 81}, std::pair{18, 63}),
                         [](const auto& info) {
                           // Names each test by its count, as in "17Records".
                           return std::to_string(info.param.first) + "Records";
                         });

}  // namespace
