// The address checks both fetches share, and where a redirect leads (the Windows fetch follows
// redirects itself; libcurl does its own on Linux, so only this table covers it there).
#include "common/address.h"

#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace orvane {
namespace {

// canonical holds the text parse_address must give back, or nothing when the address must be
// refused. PrintTo makes gtest show only the case's name instead of the raw bytes.
struct ParseCase {
  const char* name;
  std::string address;
  std::optional<std::string> canonical;  // nothing: refused
  friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }
};

class ParseAddress : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseAddress, ChecksAndCanonicalises) {
  const std::optional<Address> got = parse_address(GetParam().address);
  // Presence is asserted first, so text() is read only when both sides hold a value.
  ASSERT_EQ(got.has_value(), GetParam().canonical.has_value());
  if (got) {
    EXPECT_EQ(got->text(), *GetParam().canonical);
  }
}

// Traced: the scheme is lowercased, and port 80 is dropped while 8443 is kept with "/" added for
// the empty path. Everything from "#" is cut. "." and ".." segments are resolved while encoded
// dots stay. User and password are dropped, and bytes above 0x7F are percent-encoded. Spaces and
// line breaks are refused rather than encoded. Ports run 1 to 65535, a second colon outside
// brackets is refused, and the host may hold 255 bytes. A 2048-character target is refused, and
// 683 raw bytes, at three characters each, pass that limit only once encoded.
INSTANTIATE_TEST_SUITE_P(
    Addresses, ParseAddress,
    ::testing::Values(
        ParseCase{"plain", "http://h/a?b", "http://h/a?b"},
        ParseCase{"default_port_dropped", "http://h:80/", "http://h/"},
        ParseCase{"other_port_kept", "HTTPS://h:8443", "https://h:8443/"},
        ParseCase{"fragment_dropped", "http://h/a#b?c", "http://h/a"},
        ParseCase{"dot_segments", "http://h/a/./b/../../c", "http://h/c"},
        ParseCase{"encoded_dots_kept", "http://h/go/%2E%2E/x", "http://h/go/%2E%2E/x"},
        ParseCase{"user_dropped", "http://u:p@h/", "http://h/"},
        ParseCase{"ipv6", "http://[::1]:81/x", "http://[::1]:81/x"},
        ParseCase{"high_bytes_encoded", "http://h/\xD6\xD0", "http://h/%D6%D0"},
        ParseCase{"space", "http://h/a b", std::nullopt},
        ParseCase{"line_break", "http://h/a\r\nX: 1", std::nullopt},
        ParseCase{"no_host", "http:///x", std::nullopt},
        ParseCase{"other_scheme", "ftp://h/x", std::nullopt},
        ParseCase{"no_scheme", "h/x", std::nullopt},
        ParseCase{"port_zero", "http://h:0/", std::nullopt},
        ParseCase{"colons_outside_brackets", "http://h::81/", std::nullopt},
        ParseCase{"port_too_large", "http://h:65536/", std::nullopt},
        ParseCase{"host_of_256", "http://" + std::string(256, 'h') + "/", std::nullopt},
        ParseCase{"host_of_255", "http://" + std::string(255, 'h') + "/",
                  "http://" + std::string(255, 'h') + "/"},
        ParseCase{"target_of_2048", "http://h/" + std::string(2047, 'p'), std::nullopt},
        // The limit is the wire's: 683 raw bytes go out as 2,049 characters.
        ParseCase{"target_of_2048_once_encoded", "http://h/" + std::string(683, '\xD6'),
                  std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct LocationCase {
  const char* name;
  const char* location;
  const char* leads_to;
  friend void PrintTo(const LocationCase& c, std::ostream* os) { *os << c.name; }
};

class RedirectLocation : public ::testing::TestWithParam<LocationCase> {};

TEST_P(RedirectLocation, IsReadAgainstTheAddressThatGaveIt) {
  const std::optional<Address> base = parse_address("http://h:81/dir/page?q=1");
  ASSERT_TRUE(base);
  // resolve_location gives text, compared directly with the expected string. The ftp case shows it
  // passes through a scheme that parse_address refuses.
  EXPECT_EQ(resolve_location(*base, GetParam().location), GetParam().leads_to);
}

INSTANTIATE_TEST_SUITE_P(
    Locations, RedirectLocation,
    ::testing::Values(LocationCase{"absolute", "https://o/x", "https://o/x"},
                      LocationCase{"other_scheme", "ftp://o/x", "ftp://o/x"},
                      LocationCase{"scheme_relative", "//o/x", "http://o/x"},
                      LocationCase{"root_relative", "/x?y", "http://h:81/x?y"},
                      LocationCase{"relative", "x", "http://h:81/dir/x"},
                      LocationCase{"query_only", "?z", "http://h:81/dir/page?z"},
                      LocationCase{"fragment_only", "#f", "http://h:81/dir/page?q=1"},
                      LocationCase{"empty", "", "http://h:81/dir/page?q=1"},
                      LocationCase{"space_encoded", "/a b", "http://h:81/a%20b"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane
