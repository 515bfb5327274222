#pragma once

// The replies every platform's fetch must read alike: each row is the bytes a server answers
// "/page" with (then it closes the connection) and what fetch_page must make of them. The
// Linux fetch (libcurl) and the Windows fetch (WinHTTP, run under Wine) both run the table
// (tests/common/fetch_status_test.cpp). The server also answers "/moved" with kWholePage and
// "/cut" with 1,000 of 4,360 announced bytes, for the rows that redirect there.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/scripted_server.h"

namespace orvane::test {

inline const std::string kWholePage = "<html><body>page</body></html>";
inline const std::string kFirst1000(1000, 'a');
// A share page whose not-found marker lies after byte 3,000: a page cut there never holds it.
inline const std::string kFirst3000(3000, 'b');

struct Verdict {
  bool arrived = true;
  std::string text;
  bool complete = true;
  long status = 200;
};

struct ReplyRow {
  const char* name;
  std::string reply;
  Verdict expected;
  // What Wine 8's WinHTTP makes of the row where it reads it otherwise than Windows, with why
  // (../PLATFORM-NOTES.md's terms); the Windows build under Wine expects this instead.
  std::optional<Verdict> under_wine = std::nullopt;
  const char* wine_note = "";
  // A whole chunked body: only a platform whose HTTP layer checks the chunks can prove it
  // whole. Wine's WinHTTP ends a chunked body cut at a chunk's edge, or without its last
  // chunk, exactly as a whole one, so the Windows fetch never counts a chunked body whole.
  bool whole_only_where_chunks_are_checked = false;
};

inline void PrintTo(const ReplyRow& row, std::ostream* os) { *os << row.name; }

// True in a Windows program running under Wine.
bool running_under_wine();
// Whether this platform's fetch can prove a chunked body whole (libcurl checks the chunks).
bool fetch_checks_chunks();

inline std::string length_header(unsigned long long length) {
  return "Content-Length: " + std::to_string(length) + "\r\n";
}

inline std::string chunked_head() {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n";
}

inline std::vector<ReplyRow> reply_rows() {
  using Reply::head;
  const Verdict no_reply{false, "", false, 0};
  return {
      // ---- The announced length against the body bytes before a clean close
      {"closed_after_1000_of_4360",
       head(200, length_header(4360)) + kFirst1000,
       {true, kFirst1000, false}},
      {"version_closed_after_3_of_4", head(200, length_header(4)) + "1.1", {true, "1.1", false}},
      {"as_announced", head(200, length_header(3)) + "1.0", {true, "1.0", true}},
      {"more_than_announced",
       head(200, length_header(3)) + "1.0 and more",
       {true, "1.0 and more", true}},
      {"no_length", head(200) + "1.0", {true, "1.0", true}},
      {"zero_announced_and_no_body", head(200, length_header(0)), {true, "", true}},
      // Bytes after a zero byte are not text, but they are part of the body.
      {"zero_byte_inside",
       head(200, length_header(7)) + std::string("abc\0def", 7),
       {true, "abc", true}},
      // A length too large to read is larger than any body, not no length at all.
      {"overflowing_length",
       head(200, "Content-Length: 99999999999999999999999\r\n") + kFirst1000,
       {true, kFirst1000, false}},
      {"length_of_10_gib",
       head(200, length_header(10737418240ull)) + kFirst1000,
       {true, kFirst1000, false}},
      // Two different lengths: the body must reach the larger.
      {"two_lengths_body_reaches_the_smaller",
       head(200, length_header(3) + length_header(4360)) + "1.0",
       {true, "1.0", false}},
      {"same_length_twice_in_a_list",
       head(200, "Content-Length: 3, 3\r\n") + "1.0",
       {true, "1.0", true}},
      // A value that is no number says nothing either way: read as before.
      {"unreadable_length", head(200, "Content-Length: 4360x\r\n") + "1.0", {true, "1.0", true}},
      // A 204 has no body, whatever length it names.
      {"no_content_announcing_a_length", head(204, length_header(4360)), {true, "", true, 204}},

      // ---- Redirects and interim replies: their lengths are theirs, not the page's
      {"redirect_announcing_more",
       head(302, "Location: /moved\r\n" + length_header(5000)) + "moved",
       {true, kWholePage, true}},
      {"redirect_announcing_less_then_cut",
       head(302, "Location: /cut\r\n" + length_header(2)) + "to",
       {true, kFirst1000, false}},
      {"interim_announcing_more",
       "HTTP/1.1 100 Continue\r\n" + length_header(9999) + "\r\n" + head(200, length_header(3)) +
           "1.0",
       {true, "1.0", true},
       no_reply,
       "Wine's WinHTTP fails any 100 Continue before the reply (12152); Windows reads past it"},

      // ---- Transfer encodings: chunks carry their own lengths, only they prove a body whole
      {"chunked_whole",
       chunked_head() + "3\r\n1.0\r\n0\r\n\r\n",
       {true, "1.0", true},
       {},
       "",
       true},
      {"chunked_whole_with_a_length",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n" + length_header(5000) +
           "\r\n3\r\n1.0\r\n0\r\n\r\n",
       {true, "1.0", true},
       {},
       "",
       true},
      {"chunked_cut_inside_a_chunk",
       chunked_head() + "1000\r\n" + kFirst3000,
       {true, kFirst3000, false}},
      {"chunked_without_the_last_chunk", chunked_head() + "3\r\n1.1\r\n", {true, "1.1", false}},
      // A coding the program cannot undo (libcurl refuses it) gives no page at all.
      {"gzip_coding_with_a_cut_length",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n" + length_header(4360) + "\r\n" + kFirst1000,
       no_reply},
      {"gzip_then_chunked",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n3\r\n1.0\r\n0\r\n\r\n",
       no_reply},
  };
}

}  // namespace orvane::test
