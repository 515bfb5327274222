#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Addresses as the program sends them: the checks every fetch makes before it connects, and
// the one percent-encoder. Texts are bytes; nothing here converts a code page.

namespace orvane {

// A host must be shorter than this, and the path with its query shorter than kPathLimit.
inline constexpr std::size_t kHostLimit = 256;
inline constexpr std::size_t kPathLimit = 2048;

// Appends "%" and `byte` as two upper-case hexadecimal digits.
void append_percent_encoded(std::string& out, unsigned char byte);

// A space, a control byte or 0x7F: each could end a request line or start a header of its own.
bool has_unsafe_byte(std::string_view address);

// `text` with every byte an address cannot carry raw (controls, space, 0x7F and above)
// percent-encoded and every other byte as it is.
std::string encode_unsafe_bytes(std::string_view text);

struct Address {
  bool https = false;
  std::string host;  // as written; an IPv6 literal keeps its brackets
  std::uint16_t port = 0;
  std::string target;  // path and query: dot segments resolved, no fragment, bytes of 0x80
                       // and above percent-encoded

  // The absolute address, the port written only when it is not the scheme's own.
  std::string text() const;
};

// An absolute http or https address split and checked: no unsafe byte, a host and a port,
// the host and the target within their limits. A user name and password are dropped (none of
// the program's addresses has them). Nothing when the address is unusable.
std::optional<Address> parse_address(std::string_view text);

// Where a redirect's Location leads, read against the address that gave it: an absolute
// address (any scheme; parse_address refuses all but http and https), or one relative to `base`.
std::string resolve_location(const Address& base, std::string_view location);

}  // namespace orvane
