#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/fetch.h"

// The reading of a reply that every platform's fetch shares. The platform file moves bytes
// (sends the request, hands over the head lines, the body bytes and how the transfer ended);
// this decides the status, the announced length and whether the body is whole.

namespace orvane::detail {

// How the platform's transfer of the last reply ended.
enum class TransferEnd {
  finished,  // the connection or the body's framing ended it, with no error
  cut,       // a reset, a time-out, a stall, the body cap: the bytes so far are a reply cut short
  failed,    // no usable reply: the request could not be made, or what came was not HTTP
};

// What the platform's HTTP layer proves about a chunked body it decoded.
enum class ChunkFraming {
  checked,    // a cut or a missing final chunk ends the transfer as cut (libcurl)
  unchecked,  // the end of a chunked body looks the same whole or cut (Wine's WinHTTP)
};

// A length no body reaches: a Content-Length too large to read is larger than any body.
inline constexpr unsigned long long kUnreachableLength = ~0ull;

// The largest of the lengths in one Content-Length value ("4360", or a list such as "42, 42"):
// a body short of any length its server named may be cut. kUnreachableLength for a number too
// large to hold; nothing when no item is a plain decimal number (the value says nothing).
std::optional<unsigned long long> announced_length(std::string_view value);

// Whether a header line has the name `lower_name` (given in lower case, without the colon).
bool header_named(std::string_view line, std::string_view lower_name);

class ReplyReading {
 public:
  explicit ReplyReading(std::size_t max_body_bytes) : m_cap(max_body_bytes) {}

  // One line of a reply's head, with or without its line break. A status line ("HTTP/x.y NNN")
  // starts a new reply: only the latest reply's headers and body count.
  void head_line(std::string_view line);

  // Body bytes of the latest reply, in order. Returns how many are kept: fewer than given once
  // the fetch's body cap is reached, and the platform should end the transfer there.
  std::size_t body(std::string_view bytes);

  // The verdict, once the transfer is over. `redirects` is how many redirects the platform
  // followed: each had a reply of its own, so the last request needs one more.
  FetchResult finish(TransferEnd end, long redirects, ChunkFraming framing);

  // The latest status line's status; 0 before the first.
  long status() const { return m_status; }

 private:
  bool body_whole(ChunkFraming framing) const;

  std::size_t m_cap;
  std::size_t m_kept = 0;  // body bytes kept over the whole fetch, against the cap
  long m_final_statuses = 0;
  // Of the latest reply:
  long m_status = 0;
  bool m_no_body = false;  // 204 or 304, whatever length they name
  std::optional<unsigned long long> m_announced;
  bool m_transfer_encoded = false;
  bool m_chunked_last = false;  // the last transfer coding is chunked
  bool m_undecodable = false;   // a transfer coding other than chunked: no page can be read
  unsigned long long m_reply_bytes = 0;
  std::string m_text;  // body bytes before the first zero byte
  bool m_saw_zero = false;
};

}  // namespace orvane::detail
