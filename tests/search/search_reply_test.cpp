/*
 * Checks that parse_search_reply and SearchReplyReader turn a service reply into SearchRecord
 * values. The ReplyCase table drives two tests: one parses the whole reply, the other pulls
 * records from a reader one at a time and checks size() and the final nullopt. The CutCase table
 * builds its expected records by a separate route: extract_between over the reply with double
 * quotes made single, then match_record on each piece. The reader must then agree piece for piece,
 * has_record() included. Two standalone tests cover a field that fails to decode and a piece over
 * a mebibyte long that never matches.
 */
#include "search/search_reply.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/gbk_text.h"
#include "common/markers.h"
#include "common/unescape.h"
#include "search/record_pattern.h"

namespace {

using orvane::parse_search_reply;
using orvane::SearchRecord;
using orvane::SearchReplyReader;

// One record object as the service sends it, double quotes and all.
std::string rec(const std::string& title, const std::string& id = "s1",
                const std::string& type = "pdf") {
  // Only title, file type and url vary; catid is always "2", filesize "1.2G", hits "30" and
  // sharexiazai "4", which parsed() repeats.
  return R"({"title":")" + title + R"(","catid":"2","filetype":")" + type +
         R"(","filesize":"1.2G","hits":"30","sharexiazai":"4","url":")" + id + R"("})";
}

// The record fields run title, file type, size, views, downloads, share id, so filesize, hits and
// sharexiazai fill the middle three, url becomes the share id, and catid has no field.
SearchRecord parsed(const std::string& title, const std::string& id = "s1",
                    const std::string& type = "pdf") {
  return SearchRecord{title, type, "1.2G", "30", "4", id};
}

// Stands for a piece that was cut out but held no matching record. The reader still yields it and
// size() counts it, as in paging_object_after, which gives {parsed("a"), kEmpty}.
const SearchRecord kEmpty{};

// The name becomes the test-name suffix, so it must be a valid identifier.
struct ReplyCase {
  const char* name;
  std::string reply;
  std::vector<SearchRecord> records;
};

// Prints only the name, so a failing case does not dump its whole reply into the output.
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

// Found by argument-dependent lookup, so failures show the fields.
namespace orvane {
static void PrintTo(const SearchRecord& r, std::ostream* os) {
  *os << "{" << r.title << "|" << r.file_type << "|" << r.file_size << "|" << r.views << "|"
      << r.downloads << "|" << r.share_id << "}";
}
}  // namespace orvane

namespace {

// The fixture adds nothing; each test reads its row through GetParam().
class SearchReplyCases : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(SearchReplyCases, GivesTheRecords) {
  // The comparison relies on SearchRecord's equality over all six fields.
  EXPECT_EQ(parse_search_reply(GetParam().reply), GetParam().records);
}

TEST_P(SearchReplyCases, ReaderGivesTheSameRecordsOneByOne) {
  SearchReplyReader reader(GetParam().reply);
  // size() must already match before the first next(), kEmpty entries included.
  EXPECT_EQ(reader.size(), GetParam().records.size());
  std::vector<SearchRecord> records;
  while (auto r = reader.next()) records.push_back(*r);
  EXPECT_EQ(records, GetParam().records);
  // Once exhausted, the reader keeps answering nullopt rather than starting over.
  EXPECT_EQ(reader.next(), std::nullopt);
}

std::vector<ReplyCase> reply_cases() {
  // The rows cover these points. A "}" inside a value ends the piece early. An empty or blank
  // object stops the scan, so later records are never read. A space after a colon or an unquoted
  // number makes the whole piece kEmpty. Quotes come out as single quotes, and single-quoted input
  // matches. Only title and file type are unescaped, so the url keeps its backslashes. A leading
  // "}" is ignored. Text without a closing "}" gives no record.
  return {
      ReplyCase{"array",
                "[" + rec("a", "s1") + "," + rec("b", "s2") + "]",
                {parsed("a", "s1"), parsed("b", "s2")}},
      // The first piece runs from the wrapper's "{" to the first record's "}".
      ReplyCase{"wrapper_object",
                R"({"total":"2","list":[)" + rec("a", "s1") + "," + rec("b", "s2") + "]}",
                {parsed("a", "s1"), parsed("b", "s2")}},
      ReplyCase{"paging_object_after",
                "[" + rec("a") + R"(],"page":{"now":"1","all":"3"})",
                {parsed("a"), kEmpty}},
      // "}" in a value closes the piece; the rest up to the next "{" is skipped.
      ReplyCase{"brace_in_value",
                "[" + rec("x}y", "s1") + "," + rec("b", "s2") + "]",
                {kEmpty, parsed("b", "s2")}},
      ReplyCase{"open_brace_in_value", "[" + rec("x{y") + "]", {parsed("x{y")}},
      ReplyCase{"empty_object_ends_scan", "[" + rec("a") + ",{}," + rec("b") + "]", {parsed("a")}},
      ReplyCase{
          "blank_object_ends_scan", "[" + rec("a") + ",{  }," + rec("b") + "]", {parsed("a")}},
      ReplyCase{"space_before_value",
                R"({"title": "a","catid":"2","filetype":"pdf","filesize":"1.2G","hits":"30",)"
                R"("sharexiazai":"4","url":"s1"})",
                {kEmpty}},
      ReplyCase{"bare_number",
                R"({"title":"a","catid":2,"filetype":"pdf","filesize":"1.2G","hits":"30",)"
                R"("sharexiazai":"4","url":"s1"})",
                {kEmpty}},
      ReplyCase{"escaped_quote_in_title", rec(R"(say \"hi\")"), {parsed("say 'hi'")}},
      ReplyCase{"escaped_slashes_kept_in_url", rec("a", R"(s\/x\/1)"), {parsed("a", R"(s\/x\/1)")}},
      ReplyCase{"single_quotes_accepted",
                "{'title':'a','catid':'2','filetype':'pdf','filesize':'1.2G','hits':'30',"
                "'sharexiazai':'4','url':'s1'}",
                {parsed("a")}},
      // \u escapes and raw GBK both come out as GBK.
      ReplyCase{"unicode_escapes",
                rec(R"(\u4e2d\u6587)", "s1", R"(\u6587\u4ef6\u5939)"),
                {parsed("\xD6\xD0\xCE\xC4", "s1", "\xCE\xC4\xBC\xFE\xBC\xD0")}},
      ReplyCase{"percent_escapes",
                rec("%u4E2D%41"),
                {parsed("\xD6\xD0"
                        "A")}},
      ReplyCase{"raw_gbk", rec("\xBD\xCC\xB3\xCC"), {parsed("\xBD\xCC\xB3\xCC")}},
      // A double-byte character whose trail byte is "}" does not close the piece.
      ReplyCase{"gbk_trail_byte_is_brace", rec("\x81}\x81{"), {parsed("\x81}\x81{")}},
      ReplyCase{"line_breaks_between_pairs",
                "[{\r\n\"title\":\"a\",\"catid\":\"2\",\"filetype\":\"pdf\",\"filesize\":"
                "\"1.2G\",\"hits\":\"30\",\"sharexiazai\":\"4\",\"url\":\"s1\"\n}]",
                {parsed("a")}},
      ReplyCase{"line_break_in_value",
                R"({"title":"a","catid":"2","filetype":"pdf","filesize":"1)"
                "\n"
                R"(2G","hits":"30","sharexiazai":"4","url":"s1"})",
                {SearchRecord{"a", "pdf", "1\n2G", "30", "4", "s1"}}},
      ReplyCase{"empty_values",
                R"({"title":"","catid":"","filetype":"","filesize":"","hits":"",)"
                R"("sharexiazai":"","url":""})",
                {kEmpty}},
      ReplyCase{"empty_reply", "", {}}, ReplyCase{"no_braces", "empty\n", {}},
      ReplyCase{"unclosed_brace", "{" + rec("a").substr(1, 20), {}},
      ReplyCase{"close_before_open", "}" + rec("a"), {parsed("a")}},
      // A text ends at its first zero byte.
      ReplyCase{
          "zero_byte_ends_the_text", rec("a") + std::string(1, '\0') + rec("b"), {parsed("a")}}};
}

// The generator names each instantiation after the row, so rows need distinct names.
INSTANTIATE_TEST_SUITE_P(Replies, SearchReplyCases, ::testing::ValuesIn(reply_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The reader finds each piece only when asked for it. It must cut exactly where cutting the
// whole reply up front with extract_between cuts, and see a record exactly where
// match_record does.
struct CutCase {
  // Used only as the test-name suffix and by PrintTo.
  const char* name;
  std::string reply;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

// The reference pieces are recomputed per row inside the test, not stored in the table.
class ReaderCutsLikeExtractBetween : public ::testing::TestWithParam<CutCase> {};

TEST_P(ReaderCutsLikeExtractBetween, SamePiecesSameRecords) {
  // The reference route works on as_text of the reply with every double quote turned into a single
  // quote. That is the text match_record is fed here, which is why escaped quotes come out as
  // single quotes.
  const std::string swapped = orvane::replace_all(orvane::as_text(GetParam().reply), "\"", "'");
  std::vector<std::string> pieces;
  // Fills pieces with each stretch from a "{" to the next "}", the cutting the reader must
  // reproduce lazily.
  orvane::extract_between(swapped, "{", "}", pieces);
  std::vector<SearchRecord> expected;
  bool any_record = false;
  for (const std::string& piece : pieces) {
    // Groups 0 and 1 (title, file type) are run through decode_escaped_unicode; groups 2 to 5 are
    // copied byte for byte.
    const auto g = orvane::match_record(piece);
    // has_record() is expected to say whether any piece in the whole reply holds a record, not
    // whether one remains.
    any_record = any_record || g.has_value();
    expected.push_back(g ? SearchRecord{orvane::decode_escaped_unicode((*g)[0]),
                                        orvane::decode_escaped_unicode((*g)[1]),
                                        std::string((*g)[2]), std::string((*g)[3]),
                                        std::string((*g)[4]), std::string((*g)[5])}
                         : kEmpty);
  }

  // Built from the original reply, not from the quote-swapped text, so the reader must do its own
  // swapping and zero-byte cut.
  SearchReplyReader reader(GetParam().reply);
  EXPECT_EQ(reader.size(), expected.size());
  // has_record() must give the right answer before any piece has been read.
  EXPECT_EQ(reader.has_record(), any_record);
  std::vector<SearchRecord> records;
  while (auto r = reader.next()) {
    records.push_back(*r);
    // The answer must not change as records are consumed.
    EXPECT_EQ(reader.has_record(), any_record) << "after " << records.size() << " records";
  }
  EXPECT_EQ(records, expected);
  // Reading every piece must not change the count reported up front.
  EXPECT_EQ(reader.size(), expected.size());
}

std::vector<CutCase> cut_cases() {
  const std::string a = rec("a", "s1");
  const std::string b = rec("b", "s2");
  // The rows mix plain records with bytes that sit next to braces, zero bytes inside and between
  // pieces, nested and unclosed braces, and an HTML page full of unrelated braces. A reader that
  // cut by its own rules would split at least one of them differently.
  return {
      {"wrapper_object", R"({"total":"2","list":[)" + a + "," + b + "]}"},
      {"empty_object_stops", "[" + a + ",{}," + b + "]"},
      {"blank_object_stops", "[" + a + ",{ \xA1\xA1 }," + b + "]"},
      {"open_brace_without_close", "[" + a + R"(,{"title":"b")"},
      {"close_brace_first", "}}" + a + "}" + b},
      {"trailing_spaces_in_pieces", "{  " + a.substr(1, a.size() - 2) + "   }{x\xA1\xA1 }"},
      {"dangling_lead_byte_at_piece_end", "{x\x81}}" + b},
      // The "{" is the second byte of a double-byte character, not a brace.
      {"lead_byte_before_brace", "\x81" + a + "," + b},
      {"two_lead_bytes_before_brace", "\x81\x81" + a},
      {"lead_byte_before_close", "{x\x81}y}" + a},
      {"nested_braces", R"({"page":{"now":"1"}},)" + a},
      {"zero_byte", a + std::string(1, '\0') + b},
      {"zero_byte_inside_a_piece", "{x" + std::string(1, '\0') + "}" + a},
      {"captive_portal",
       "<html><style>body { margin: 0 } .x { color: red; }</style><script>function f() { if (a) "
       "{ b(); } }</script><form>login</form></html>"},
      {"records_then_paging", "[" + a + "," + b + R"(],"page":{"now":"1","all":"3"})"},
      {"many_small_pieces", "{x}{y}{ z }{\xD6\xD0}" + a + "{w}"},
      {"no_braces", "empty\n"},
      {"nothing", ""}};
}

INSTANTIATE_TEST_SUITE_P(Replies, ReaderCutsLikeExtractBetween, ::testing::ValuesIn(cut_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// In rec(R"(abc\\)") the escaped backslash decodes to a single one, so that title survives.
TEST(SearchReply, FieldThatFailsToDecodeIsEmptyAndLeavesTheOthers) {
  // A trailing lone backslash is no valid literal: the title alone comes out empty.
  const auto records = parse_search_reply(rec(R"(abc\\)", "s9", "mp4"));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].title, "abc\\");
  // Here the title value ends in a lone backslash: only its decoding fails, and the other fields
  // are still filled.
  const auto broken = parse_search_reply(
      R"({"title":"abc\","catid":"2","filetype":"mp4","filesize":"1.2G","hits":"30",)"
      R"("sharexiazai":"4","url":"s9"})");
  ASSERT_EQ(broken.size(), 1u);
  // The title is empty, yet the record is not kEmpty, because the file type and the remaining
  // fields kept their values.
  EXPECT_EQ(broken[0], (SearchRecord{"", "mp4", "1.2G", "30", "4", "s9"}));
}

// Each appended pair is 24 bytes, so the loop stops just past 1 << 20 (1,048,576) bytes. The pairs
// never reach filetype, so the single piece must come out as one kEmpty record, and quickly.
TEST(SearchReply, LongPieceThatNeverCompletesIsAnEmptyRecord) {
  // The shape that stalls a backtracking engine: it must just be an empty record.
  std::string piece = "{";
  while (piece.size() < (1 << 20)) piece += R"("title":"a","catid":"b",)";
  // The closing brace makes it one complete piece rather than an unclosed one, which would yield
  // nothing.
  piece += "}";
  EXPECT_EQ(parse_search_reply(piece), std::vector<SearchRecord>{kEmpty});
}

}  // namespace
