#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// One hit of a search; every field is GBK text and may be empty.
struct SearchRecord {
  std::string title;      // decoded
  std::string file_type;  // decoded
  std::string file_size;  // as received
  std::string views;      // as received
  std::string downloads;  // as received
  std::string share_id;   // as received
  bool operator==(const SearchRecord&) const = default;
};

// Every record of a reply, in reply order: one per "{...}" piece, a piece without the
// record's shape giving an empty record. Never fails.
std::vector<SearchRecord> parse_search_reply(std::string_view reply);

// The same records one at a time, so that each piece is found, matched and decoded just
// before its row is added. The reader keeps the reply alone, never a copy of its pieces:
// what a reply costs grows with its size, not with how many pieces it is cut into.
class SearchReplyReader {
 public:
  // Takes the reply over: move it in and it is worked on without a copy.
  explicit SearchReplyReader(std::string reply);
  // The number of records, known before the first one is read.
  std::size_t size() const { return size_; }
  // The next record, or nullopt after the last.
  std::optional<SearchRecord> next();
  // Whether any piece has the record's shape, whatever next() has read so far.
  bool has_record() const;

 private:
  std::string reply_;       // cut at its first zero byte, quotes swapped
  std::size_t size_ = 0;    // pieces in the reply
  long long position_ = 1;  // where the search for the next piece's "{" begins (1-based)
  bool done_ = false;
};

}  // namespace orvane
