// Any reply parses without failing; the reader, which finds each piece only when asked,
// gives exactly what cutting the whole reply with extract_between and matching each piece
// gives; the fields kept as received are pieces of the reply after the quote swap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/markers.h"
#include "common/unescape.h"
#include "search/record_pattern.h"
#include "search/search_reply.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// The records the plain way: every piece cut up front, then matched one by one.
std::vector<orvane::SearchRecord> reference_records(const std::string& swapped, bool& any_record) {
  std::vector<std::string> pieces;
  orvane::extract_between(swapped, "{", "}", pieces);
  std::vector<orvane::SearchRecord> records;
  any_record = false;
  for (const std::string& piece : pieces) {
    const auto g = orvane::match_record(piece);
    any_record = any_record || g.has_value();
    records.push_back(g ? orvane::SearchRecord{orvane::decode_escaped_unicode((*g)[0]),
                                               orvane::decode_escaped_unicode((*g)[1]),
                                               std::string((*g)[2]), std::string((*g)[3]),
                                               std::string((*g)[4]), std::string((*g)[5])}
                        : orvane::SearchRecord{});
  }
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view reply(reinterpret_cast<const char*>(data), size);

  // The swap steps by character: a quote byte that trails a double-byte character stays.
  std::string swapped(reply.substr(0, reply.find('\0')));
  for (std::size_t i = 0; i < swapped.size();) {
    const auto b = static_cast<unsigned char>(swapped[i]);
    if (b == '"') swapped[i] = '\'';
    i += b >= 0x80 ? 2 : 1;
  }
  bool any_record = false;
  const auto expected = reference_records(swapped, any_record);

  check(orvane::parse_search_reply(reply) == expected);

  orvane::SearchReplyReader reader{std::string(reply)};
  check(reader.size() == expected.size());
  check(reader.has_record() == any_record);
  for (const auto& want : expected) {
    const auto record = reader.next();
    check(record.has_value() && *record == want);
  }
  check(!reader.next().has_value());
  check(!reader.next().has_value());
  check(reader.size() == expected.size());
  check(reader.has_record() == any_record);  // whatever next() has read

  for (const auto& r : expected)
    for (const std::string* field : {&r.file_size, &r.views, &r.downloads, &r.share_id})
      check(swapped.find(*field) != std::string::npos);
  return 0;
}
