#include "common/reply.h"

#include <algorithm>
#include <cstring>

namespace orvane::detail {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && (is_space(text.back()) || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_lower(std::string_view text, std::string_view lower_text) {
  if (text.size() != lower_text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (lower(text[i]) != lower_text[i]) return false;
  }
  return true;
}

// The status of a status line "HTTP/x.y NNN ...", or nothing for any other line.
std::optional<long> status_of(std::string_view line) {
  if (line.substr(0, 5) != "HTTP/") return std::nullopt;
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos || line.size() < space + 4) return std::nullopt;
  long status = 0;
  for (char c : line.substr(space + 1, 3)) {
    if (c < '0' || c > '9') return std::nullopt;
    status = status * 10 + (c - '0');
  }
  return status;
}

// The value after "name:" of a header line.
std::string_view value_of(std::string_view line) {
  return trimmed(line.substr(line.find(':') + 1));
}

}  // namespace

std::optional<unsigned long long> announced_length(std::string_view value) {
  std::optional<unsigned long long> largest;
  while (!value.empty()) {
    const std::size_t comma = value.find(',');
    const std::string_view item = trimmed(value.substr(0, comma));
    unsigned long long number = 0;
    bool readable = !item.empty();
    for (char c : item) {
      if (c < '0' || c > '9') {
        readable = false;
        break;
      }
      const auto digit = static_cast<unsigned>(c - '0');
      number =
          number > (kUnreachableLength - digit) / 10 ? kUnreachableLength : number * 10 + digit;
    }
    if (readable) largest = std::max(largest.value_or(0), number);
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return largest;
}

bool header_named(std::string_view line, std::string_view lower_name) {
  return line.size() > lower_name.size() && line[lower_name.size()] == ':' &&
         same_lower(line.substr(0, lower_name.size()), lower_name);
}

void ReplyReading::head_line(std::string_view line) {
  if (const std::optional<long> status = status_of(line)) {
    // A fresh reply: a redirect's or an interim reply's headers and body say nothing of it.
    if (*status >= 200) ++m_final_statuses;
    m_status = *status;
    m_no_body = *status == 204 || *status == 304;
    m_announced.reset();
    m_transfer_encoded = m_chunked_last = m_undecodable = false;
    m_reply_bytes = 0;
    m_text.clear();
    m_saw_zero = false;
  } else if (header_named(line, "content-length")) {
    if (const auto length = announced_length(value_of(line)))
      m_announced = std::max(m_announced.value_or(0), *length);
  } else if (header_named(line, "transfer-encoding")) {
    std::string_view codings = value_of(line);
    while (!codings.empty()) {
      const std::size_t comma = codings.find(',');
      const std::string_view coding = trimmed(codings.substr(0, comma));
      if (!coding.empty() && !same_lower(coding, "identity")) {
        m_transfer_encoded = true;
        m_chunked_last = same_lower(coding, "chunked");
        m_undecodable = m_undecodable || !m_chunked_last;
      }
      if (comma == std::string_view::npos) break;
      codings.remove_prefix(comma + 1);
    }
  }
}

std::size_t ReplyReading::body(std::string_view bytes) {
  const std::size_t take = std::min(bytes.size(), m_cap - m_kept);
  m_kept += take;
  m_reply_bytes += bytes.size();
  if (!m_saw_zero) {
    const std::size_t zero = bytes.substr(0, take).find('\0');
    m_saw_zero = zero != std::string_view::npos;
    m_text.append(bytes.data(), m_saw_zero ? zero : take);
  }
  return take;
}

bool ReplyReading::body_whole(ChunkFraming framing) const {
  if (m_no_body) return true;
  // Chunks carry their own lengths, which outrank Content-Length; only a platform that checks
  // them can tell a whole chunked body from one cut at a chunk's edge.
  if (m_transfer_encoded) return m_chunked_last && framing == ChunkFraming::checked;
  // Over HTTP/1.0 a clean close is the only end of a body: the announced length is the only
  // sign that it was cut. More bytes than announced are allowed.
  return !m_announced || m_reply_bytes >= *m_announced;
}

FetchResult ReplyReading::finish(TransferEnd end, long redirects, ChunkFraming framing) {
  FetchResult result;
  // A coding the program cannot read gives no page, whatever arrived (libcurl refuses it).
  if (end == TransferEnd::failed || m_final_statuses <= redirects || m_undecodable) return result;
  result.arrived = true;
  result.complete = end == TransferEnd::finished && body_whole(framing);
  result.status = m_status;
  result.text = std::move(m_text);
  return result;
}

}  // namespace orvane::detail
