/*
 * Splits and checks absolute http and https addresses before a fetch connects, and resolves
 * redirect targets against the address that gave them. parse_address refuses unsafe bytes, lowers
 * the scheme, drops the fragment and any user information, separates host and port (a bracketed
 * IPv6 host kept whole), resolves dot segments in the path only, then percent-encodes what cannot
 * go raw before the length check. resolve_location encodes its input first and builds an absolute
 * text from the base's scheme, host and port; a foreign scheme it passes through is left to
 * parse_address to refuse.
 */
#include "common/address.h"

#include <algorithm>

namespace orvane {

namespace {

// ASCII letters only; bytes of 0x80 and above are kept as they are.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// "." and ".." segments of a path, resolved; percent-encoded dots are left alone.
std::string remove_dot_segments(std::string_view path) {
  // Segments move one at a time from `in` to `out`. For example, "/a/b/../c" copies "/a" and "/b",
  // then "/../c" leaves "/c" and cuts `out` back to "/a", giving "/a/c".
  std::string in(path);
  std::string out;
  while (!in.empty()) {
    if (in.rfind("../", 0) == 0) {
      in.erase(0, 3);
    } else if (in.rfind("./", 0) == 0) {
      in.erase(0, 2);
    } else if (in.rfind("/./", 0) == 0) {
      in.erase(0, 2);
    } else if (in == "/.") {
      in = "/";
    } else if (in.rfind("/../", 0) == 0 || in == "/..") {
      in = in == "/.." ? "/" : in.substr(3);
      const auto slash = out.rfind('/');
      out.erase(slash == std::string::npos ? 0 : slash);
    } else if (in == "." || in == "..") {
      in.clear();
    } else {
      // The search starts at 1 so that a segment keeps its own leading slash.
      const auto next = in.find('/', 1);
      const std::size_t length = next == std::string::npos ? in.size() : next;
      out += in.substr(0, length);
      in.erase(0, length);
    }
  }
  return out;
}

// Bytes of 0x80 and above are not unsafe here: parse_address takes them and encode_unsafe_bytes
// escapes them.
bool unsafe(unsigned char byte) { return byte <= 0x20 || byte == 0x7F; }

}  // namespace

void append_percent_encoded(std::string& out, unsigned char byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += '%';
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0x0F];
}

bool has_unsafe_byte(std::string_view address) {
  return std::any_of(address.begin(), address.end(),
                     [](char c) { return unsafe(static_cast<unsigned char>(c)); });
}

// A "%" passes through unchanged, so escapes already present are not doubled; "a b" gives "a%20b".
std::string encode_unsafe_bytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (unsafe(byte) || byte >= 0x80)
      append_percent_encoded(out, byte);
    else
      out += c;
  }
  return out;
}

std::string Address::text() const {
  // An https address on 443 prints no port; an http address on 443 prints ":443".
  const bool default_port = port == (https ? 443 : 80);
  return std::string(https ? "https://" : "http://") + host +
         (default_port ? "" : ":" + std::to_string(port)) + target;
}

std::optional<Address> parse_address(std::string_view text) {
  if (text.empty() || has_unsafe_byte(text)) return std::nullopt;
  const auto colon = text.find(':');
  // The first colon must be followed by "//", so "mailto:x" is refused.
  if (colon == std::string_view::npos || text.substr(colon + 1, 2) != "//") return std::nullopt;
  const std::string scheme = lower(text.substr(0, colon));
  if (scheme != "http" && scheme != "https") return std::nullopt;
  Address address;
  address.https = scheme == "https";
  std::string_view rest = text.substr(colon + 3);
  // The fragment is cut before the authority is sought, so a "#" in the host part ends it too.
  rest = rest.substr(0, rest.find('#'));
  const auto authority_end = rest.find_first_of("/?");
  std::string_view authority = rest.substr(0, authority_end);
  std::string_view target =
      authority_end == std::string_view::npos ? std::string_view() : rest.substr(authority_end);
  // The last "@" ends the user information.
  if (const auto at = authority.rfind('@'); at != std::string_view::npos)
    authority = authority.substr(at + 1);
  std::string_view host = authority;
  std::string_view port;
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(0, close + 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      // After "]", only ":" and a port may follow; "[::1]x" is refused.
      if (after.front() != ':') return std::nullopt;
      port = after.substr(1);
    }
  } else if (const auto c = authority.rfind(':'); c != std::string_view::npos) {
    host = authority.substr(0, c);
    port = authority.substr(c + 1);
    // Only a bracketed IPv6 literal holds a colon.
    if (host.find(':') != std::string_view::npos) return std::nullopt;
  }
  if (host.empty() || host.size() >= kHostLimit) return std::nullopt;
  address.host = std::string(host);
  address.port = address.https ? 443 : 80;
  if (!port.empty()) {
    unsigned long value = 0;
    for (char c : port) {
      if (c < '0' || c > '9' || value > 65535) return std::nullopt;
      value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    if (value == 0 || value > 65535) return std::nullopt;
    address.port = static_cast<std::uint16_t>(value);
  }
  // Only the part before "?" goes through dot-segment resolution; the query is added back
  // untouched.
  const auto query = target.find('?');
  std::string path(target.substr(0, query));
  if (path.empty()) path = "/";
  address.target = remove_dot_segments(path);
  if (address.target.empty()) address.target = "/";
  if (query != std::string_view::npos) address.target += target.substr(query);
  // Bytes of 0x80 and more go out as they came, percent-encoded rather than widened; the
  // limit holds for what goes on the wire.
  address.target = encode_unsafe_bytes(address.target);
  // The limit applies after encoding, and each encoded byte takes three, so 700 bytes of 0x80 and
  // above (2100) are refused.
  if (address.target.size() >= kPathLimit) return std::nullopt;
  return address;
}

std::string resolve_location(const Address& base, std::string_view location) {
  const std::string loc = encode_unsafe_bytes(location);
  const auto colon = loc.find(':');
  const auto first_delimiter = loc.find_first_of("/?#");
  // A colon counts as a scheme only before the first delimiter, so "a/b:c" is relative.
  if (colon != std::string::npos &&
      (first_delimiter == std::string::npos || colon < first_delimiter))
    return loc;  // absolute, whatever its scheme: the scheme check refuses the others
  const std::string origin = std::string(base.https ? "https:" : "http:");
  if (loc.rfind("//", 0) == 0) return origin + loc;
  // The root is built with an empty target, so the port appears only when it is not the default.
  const std::string root = Address{base.https, base.host, base.port, ""}.text();
  if (!loc.empty() && loc.front() == '/') return root + loc;
  const std::string base_path = base.target.substr(0, base.target.find('?'));
  if (loc.empty() || loc.front() == '#') return root + base.target;
  if (loc.front() == '?') return root + base_path + loc;
  // The base path always starts with "/", so rfind finds one and the directory part is kept.
  return root + base_path.substr(0, base_path.rfind('/') + 1) + loc;
}

}  // namespace orvane
