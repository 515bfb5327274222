// The reading of a reply and the address checks, on arbitrary bytes: a head (up to the first
// blank line, lines fed one by one) and a body in pieces; an address from the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "common/address.h"
#include "common/reply.h"

namespace {

void check_reply(std::string_view input) {
  const std::size_t head_end = input.find("\r\n\r\n");
  std::string_view head = input.substr(0, head_end);
  const std::string_view body =
      head_end == std::string_view::npos ? std::string_view() : input.substr(head_end + 4);
  orvane::detail::ReplyReading reading(64);
  while (!head.empty()) {
    const std::size_t end = head.find("\r\n");
    reading.head_line(head.substr(0, end));
    head.remove_prefix(end == std::string_view::npos ? head.size() : end + 2);
  }
  std::size_t kept = 0;
  for (std::size_t at = 0; at < body.size(); at += 7) kept += reading.body(body.substr(at, 7));
  if (kept > 64) std::abort();
  const orvane::FetchResult got = reading.finish(orvane::detail::TransferEnd::finished, 0,
                                                 orvane::detail::ChunkFraming::checked);
  if (!got.arrived && (got.complete || got.status != 0 || !got.text.empty())) std::abort();
  // The text is the kept body up to its first zero byte.
  const std::string_view kept_body = body.substr(0, kept);
  if (got.arrived && got.text != kept_body.substr(0, kept_body.find('\0'))) std::abort();
}

void check_address(std::string_view input) {
  const std::optional<orvane::Address> address = orvane::parse_address(input);
  if (!address) return;
  const std::string text = address->text();
  if (orvane::has_unsafe_byte(text) || address->host.size() >= orvane::kHostLimit) std::abort();
  // What goes on the wire reads back as itself.
  const std::optional<orvane::Address> again = orvane::parse_address(text);
  if (!again || again->text() != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check_reply(input);
  check_address(input);
  return 0;
}
