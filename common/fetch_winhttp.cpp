// The page fetch on Windows, over WinHTTP.
//
// WinHTTP rather than WinINet: WinINet is the browser's stack, with a per-user cache, cookie
// jar and dialogs that a fetch would have to fight off; WinHTTP is the service-grade client,
// keeps no cache, shows no UI, and takes explicit connect, send and receive time-outs.
//
// The request is the one the Linux build sends: HTTP/1.0, the agent string, "Accept: */*",
// no keep-alive, no cookies, nothing from a cache. Redirects are followed here rather than by
// WinHTTP, so that the address checks, the http/https rule and the limit of 10 apply to every
// hop exactly as on Linux. The stall and whole-transfer limits are kept here as well: WinHTTP
// bounds each wait, this file bounds the speed and the total.
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/fetch.h"

namespace orvane {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr wchar_t kAgent[] = L"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr int kMaxRedirects = 10;
constexpr std::size_t kHostLimit = 256;   // a host must be shorter than this
constexpr std::size_t kPathLimit = 2048;  // and the path with its query too
constexpr std::size_t kReadPiece = 64 * 1024;
constexpr std::size_t kHeaderLimit = 100 * 1024;  // the reply's headers, as libcurl allows

struct Handle {
  HINTERNET h = nullptr;
  Handle() = default;
  explicit Handle(HINTERNET handle) : h(handle) {}
  ~Handle() {
    if (h) WinHttpCloseHandle(h);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  explicit operator bool() const { return h != nullptr; }
};

// The process's one WinHTTP session: opened at the first fetch, open until the process ends.
// Direct by default; each request gets the proxy the user's settings give for its address.
HINTERNET session() {
  static const HINTERNET handle = WinHttpOpen(kAgent, WINHTTP_ACCESS_TYPE_NO_PROXY,
                                              WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  return handle;
}

// ---- Addresses

struct Address {
  bool https = false;
  std::string host;  // as written; an IPv6 literal keeps its brackets
  INTERNET_PORT port = 0;
  std::string target;  // path and query, dot segments resolved, no fragment

  std::string text() const {
    const bool default_port = port == (https ? 443 : 80);
    return std::string(https ? "https://" : "http://") + host +
           (default_port ? "" : ":" + std::to_string(port)) + target;
  }
};

// A space or a control byte could end up as a request line or a header of its own.
bool has_unsafe_byte(std::string_view address) {
  return std::any_of(address.begin(), address.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F;
  });
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// "." and ".." segments of a path, resolved; percent-encoded dots are left alone.
std::string remove_dot_segments(std::string_view path) {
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
      const auto next = in.find('/', 1);
      const std::size_t length = next == std::string::npos ? in.size() : next;
      out += in.substr(0, length);
      in.erase(0, length);
    }
  }
  return out;
}

// Bytes that may not stand in an address as they are (a space in a redirect's Location, for
// one) are sent percent-encoded.
std::string encode_unsafe(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F) {
      out += '%';
      out += kDigits[byte >> 4];
      out += kDigits[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

// Splits and checks an absolute http or https address; nothing when it is unusable.
std::optional<Address> parse_address(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || text.substr(colon + 1, 2) != "//") return std::nullopt;
  const std::string scheme = lower(text.substr(0, colon));
  if (scheme != "http" && scheme != "https") return std::nullopt;
  Address address;
  address.https = scheme == "https";
  std::string_view rest = text.substr(colon + 3);
  rest = rest.substr(0, rest.find('#'));
  const auto authority_end = rest.find_first_of("/?");
  std::string_view authority = rest.substr(0, authority_end);
  std::string_view target =
      authority_end == std::string_view::npos ? std::string_view() : rest.substr(authority_end);
  // User name and password: none of the program's addresses has them, and none is sent.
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
      if (after.front() != ':') return std::nullopt;
      port = after.substr(1);
    }
  } else if (const auto c = authority.rfind(':'); c != std::string_view::npos) {
    host = authority.substr(0, c);
    port = authority.substr(c + 1);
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
    address.port = static_cast<INTERNET_PORT>(value);
  }
  const auto query = target.find('?');
  std::string path(target.substr(0, query));
  if (path.empty()) path = "/";
  address.target = remove_dot_segments(path);
  if (address.target.empty()) address.target = "/";
  if (query != std::string_view::npos) address.target += target.substr(query);
  if (address.target.size() >= kPathLimit) return std::nullopt;
  // Bytes of 0x80 and more go out as they came, percent-encoded rather than widened.
  address.target = encode_unsafe(address.target);
  return address;
}

// Where a redirect's Location leads, read against the address that gave it.
std::string resolve_location(const Address& base, std::string_view location) {
  const std::string loc = encode_unsafe(location);
  const auto colon = loc.find(':');
  const auto first_delimiter = loc.find_first_of("/?#");
  if (colon != std::string::npos &&
      (first_delimiter == std::string::npos || colon < first_delimiter))
    return loc;  // absolute, whatever its scheme: the scheme check refuses the others
  const std::string origin = std::string(base.https ? "https:" : "http:");
  if (loc.rfind("//", 0) == 0) return origin + loc;
  const std::string root = Address{base.https, base.host, base.port, ""}.text();
  if (!loc.empty() && loc.front() == '/') return root + loc;
  const std::string base_path = base.target.substr(0, base.target.find('?'));
  if (loc.empty() || loc.front() == '#') return root + base.target;
  if (loc.front() == '?') return root + base_path + loc;
  return root + base_path.substr(0, base_path.rfind('/') + 1) + loc;
}

std::wstring widen(std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// ---- The system's proxy

struct WinHttpProxy {
  DWORD access = WINHTTP_ACCESS_TYPE_NO_PROXY;
  std::wstring proxy;
  std::wstring bypass;
};

std::wstring take(LPWSTR text) {
  std::wstring out = text ? text : L"";
  if (text) GlobalFree(text);
  return out;
}

// The proxy the user's settings give for `url`: automatic detection or a configuration script
// first, then the manual proxy with its bypass list, else direct.
WinHttpProxy system_proxy(const std::wstring& url) {
  WinHttpProxy direct;
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
  if (!WinHttpGetIEProxyConfigForCurrentUser(&config)) return direct;
  const std::wstring auto_config = take(config.lpszAutoConfigUrl);
  const std::wstring manual = take(config.lpszProxy);
  const std::wstring bypass = take(config.lpszProxyBypass);
  if (config.fAutoDetect || !auto_config.empty()) {
    WINHTTP_AUTOPROXY_OPTIONS options{};
    if (config.fAutoDetect) {
      options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
      options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    }
    if (!auto_config.empty()) {
      options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
      options.lpszAutoConfigUrl = auto_config.c_str();
    }
    WINHTTP_PROXY_INFO found{};
    if (WinHttpGetProxyForUrl(session(), url.c_str(), &options, &found)) {
      WinHttpProxy chosen{found.dwAccessType, take(found.lpszProxy), take(found.lpszProxyBypass)};
      if (chosen.access == WINHTTP_ACCESS_TYPE_NAMED_PROXY && !chosen.proxy.empty()) return chosen;
      return direct;  // the script said DIRECT
    }
  }
  if (!manual.empty()) return {WINHTTP_ACCESS_TYPE_NAMED_PROXY, manual, bypass};
  return direct;
}

// The session for a proxy choice: the direct one, or one opened with that proxy. A proxy set
// at opening is honoured everywhere; Wine's WinHTTP ignores one set later on a handle. The
// sessions stay open until the process ends; a user changes proxies a few times at most.
HINTERNET session_for(const WinHttpProxy& proxy) {
  if (proxy.access != WINHTTP_ACCESS_TYPE_NAMED_PROXY) return session();
  static std::mutex mutex;
  static std::map<std::pair<std::wstring, std::wstring>, HINTERNET> sessions;
  std::lock_guard lock(mutex);
  HINTERNET& handle = sessions[{proxy.proxy, proxy.bypass}];
  if (!handle) {
    handle = WinHttpOpen(kAgent, WINHTTP_ACCESS_TYPE_NAMED_PROXY, proxy.proxy.c_str(),
                         proxy.bypass.empty() ? WINHTTP_NO_PROXY_BYPASS : proxy.bypass.c_str(), 0);
  }
  return handle;
}

// ---- One exchange

// Milliseconds for a WinHTTP time-out: at least 1, at most what is left of the transfer.
int wait_ms(long limit_ms, Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(
      std::clamp<long long>(std::min<long long>(limit_ms, left), 1, 0x7FFFFFFF));
}

void set_receive_wait(HINTERNET request, int ms) {
  DWORD value = static_cast<DWORD>(ms);
  WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_TIMEOUT, &value, sizeof value);
  WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &value, sizeof value);
}

std::optional<std::wstring> query_text(HINTERNET request, DWORD what) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                      WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::nullopt;
  std::wstring value(size / sizeof(wchar_t), L'\0');
  if (!WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size,
                           WINHTTP_NO_HEADER_INDEX))
    return std::nullopt;
  value.resize(size / sizeof(wchar_t));
  return value;
}

// The largest of the lengths in one Content-Length value ("4360", or a list such as
// "42, 42"); nothing when none is a plain decimal number.
std::optional<unsigned long long> largest_length(std::wstring_view value) {
  std::optional<unsigned long long> largest;
  while (!value.empty()) {
    const std::size_t comma = value.find(L',');
    std::wstring_view item = value.substr(0, comma);
    while (!item.empty() && (item.front() == L' ' || item.front() == L'\t')) item.remove_prefix(1);
    while (!item.empty() && (item.back() == L' ' || item.back() == L'\t')) item.remove_suffix(1);
    unsigned long long number = 0;
    bool readable = !item.empty();
    for (wchar_t c : item) {
      if (c < L'0' || c > L'9' || number > (~0ull - 9) / 10) {
        readable = false;
        break;
      }
      number = number * 10 + static_cast<unsigned>(c - L'0');
    }
    if (readable) largest = std::max(largest.value_or(0), number);
    if (comma == std::wstring_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return largest;
}

bool has_name(std::wstring_view line, std::wstring_view name) {
  if (line.size() < name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    wchar_t c = line[i];
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    if (c != name[i]) return false;
  }
  return true;
}

// The body length the final reply's own headers announce, read from its raw header lines
// as the Linux build reads them: every Content-Length counts and the largest wins, since a
// body short of any length its server named may be cut; none for a chunked reply (its
// chunks carry their lengths) or a 204 or 304, which has no body whatever it names.
std::optional<unsigned long long> announced_length(std::wstring_view raw_headers, DWORD status) {
  if (status == 204 || status == 304) return std::nullopt;
  std::optional<unsigned long long> announced;
  bool first = true;
  while (!raw_headers.empty()) {
    const std::size_t end = raw_headers.find(L"\r\n");
    const std::wstring_view line = raw_headers.substr(0, end);
    raw_headers.remove_prefix(end == std::wstring_view::npos ? raw_headers.size() : end + 2);
    if (std::exchange(first, false)) continue;  // the status line
    if (has_name(line, L"transfer-encoding:")) return std::nullopt;
    if (has_name(line, L"content-length:")) {
      if (const auto value = largest_length(line.substr(15)))
        announced = std::max(announced.value_or(0), *value);
    }
  }
  return announced;
}

std::string narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += c < 0x100 ? static_cast<char>(c) : '?';
  return out;
}

// What one request gave.
struct Exchange {
  bool replied = false;   // a final status line arrived
  bool complete = false;  // and the whole body after it
  long status = 0;
  std::optional<std::string> location;  // of a 3xx reply
  std::string text;                     // body bytes before the first zero byte
};

struct Budget {
  FetchLimits limits;
  Clock::time_point deadline;
  std::size_t received = 0;  // body bytes taken so far (a redirect's body is never read)
};

// The body after the status: read until its end, a read fails, the cap, a stall or the end of
// the transfer's time. Returns whether it ended at its end.
bool read_body(HINTERNET request, Budget& budget, std::string& text) {
  const long stall_ms = std::max(budget.limits.stall_timeout_s, 1L) * 1000;
  bool saw_zero = false;
  std::string piece(kReadPiece, '\0');
  // Under 1 byte/s over a whole stall period ends the transfer.
  auto window_start = Clock::now();
  std::size_t window_bytes = 0;
  for (;;) {
    if (Clock::now() >= budget.deadline) return false;
    set_receive_wait(request, wait_ms(stall_ms, budget.deadline));
    // Only what has arrived is asked for: a read of more waits for it, and a reset or a
    // time-out during that wait would take the bytes already there with it.
    DWORD available = 0;
    // A time-out (12002 on Windows, 10060 under Wine), a reset, a cut: the bytes so far stay.
    if (!WinHttpQueryDataAvailable(request, &available)) return false;
    if (available == 0) return true;
    DWORD got = 0;
    const DWORD want = std::min<DWORD>(available, static_cast<DWORD>(piece.size()));
    if (!WinHttpReadData(request, piece.data(), want, &got)) return false;
    if (got == 0) return true;
    const std::size_t room = budget.limits.max_body_bytes - budget.received;
    const std::size_t take = std::min<std::size_t>(got, room);
    budget.received += take;
    if (!saw_zero) {
      const auto zero = std::string_view(piece.data(), take).find('\0');
      saw_zero = zero != std::string_view::npos;
      text.append(piece.data(), saw_zero ? zero : take);
    }
    if (take < got) return false;  // over the cap: the bytes up to it stay
    window_bytes += got;
    const auto now = Clock::now();
    if (now - window_start >= milliseconds(stall_ms)) {
      if (window_bytes * 1000 < static_cast<std::size_t>(stall_ms)) return false;
      window_start = now;
      window_bytes = 0;
    }
  }
}

Exchange exchange(const Address& address, Budget& budget) {
  Exchange result;
  const FetchLimits& limits = budget.limits;
  const WinHttpProxy proxy = system_proxy(widen(address.text()));
  const HINTERNET client = session_for(proxy);
  if (!client) return result;
  Handle connection(WinHttpConnect(client, widen(address.host).c_str(), address.port, 0));
  if (!connection) return result;
  const DWORD flags = (address.https ? WINHTTP_FLAG_SECURE : 0) | WINHTTP_FLAG_ESCAPE_DISABLE |
                      WINHTTP_FLAG_ESCAPE_DISABLE_QUERY;
  Handle request(WinHttpOpenRequest(connection.h, L"GET", widen(address.target).c_str(),
                                    L"HTTP/1.0", WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                    flags));
  if (!request) return result;

  DWORD value = WINHTTP_DISABLE_KEEP_ALIVE | WINHTTP_DISABLE_COOKIES |
                WINHTTP_DISABLE_AUTHENTICATION | WINHTTP_DISABLE_REDIRECTS;
  WinHttpSetOption(request.h, WINHTTP_OPTION_DISABLE_FEATURE, &value, sizeof value);
  value = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  WinHttpSetOption(request.h, WINHTTP_OPTION_REDIRECT_POLICY, &value, sizeof value);
  value = kHeaderLimit;
  WinHttpSetOption(request.h, WINHTTP_OPTION_MAX_RESPONSE_HEADER_SIZE, &value, sizeof value);
  const int stall_ms = wait_ms(std::max(limits.stall_timeout_s, 1L) * 1000, budget.deadline);
  const int connect_ms = wait_ms(std::max(limits.connect_timeout_ms, 1L), budget.deadline);
  WinHttpSetTimeouts(request.h, connect_ms, connect_ms, stall_ms, stall_ms);
  set_receive_wait(request.h, stall_ms);

  // Host first, then the agent (WinHTTP's own), then our one line: the order libcurl sends.
  const bool default_port = address.port == (address.https ? 443 : 80);
  const std::wstring host_line =
      L"Host: " + widen(address.host) + (default_port ? L"" : L":" + std::to_wstring(address.port));
  WinHttpAddRequestHeaders(request.h, host_line.c_str(), static_cast<DWORD>(-1L),
                           WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE);
  static const wchar_t kAccept[] = L"Accept: */*";
  if (!WinHttpSendRequest(request.h, kAccept, static_cast<DWORD>(-1L), WINHTTP_NO_REQUEST_DATA, 0,
                          0, 0))
    return result;
  set_receive_wait(request.h,
                   wait_ms(std::max(limits.stall_timeout_s, 1L) * 1000, budget.deadline));
  if (!WinHttpReceiveResponse(request.h, nullptr)) return result;
  // libcurl's limit: a reply whose headers run past it is no HTTP reply.
  const auto raw_headers = query_text(request.h, WINHTTP_QUERY_RAW_HEADERS_CRLF);
  if (!raw_headers || raw_headers->size() > kHeaderLimit) return result;

  DWORD status = 0;
  DWORD size = sizeof status;
  if (!WinHttpQueryHeaders(request.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
    return result;
  result.replied = true;
  result.status = static_cast<long>(status);
  // As libcurl: 304, 305 and 306 are not redirects, whatever they carry.
  if (status >= 300 && status <= 399 && status != 304 && status != 305 && status != 306) {
    if (auto location = query_text(request.h, WINHTTP_QUERY_LOCATION))
      result.location = narrow(*location);
  }
  if (result.location) return result;  // a redirect's own body is never read

  const std::size_t before = budget.received;
  const bool ended = read_body(request.h, budget, result.text);
  // A body shorter than its announced length was cut short, even where the server closed
  // the connection as if it were done; more bytes than announced are read and kept.
  const auto announced = announced_length(*raw_headers, status);
  const bool short_of_length = announced && budget.received - before < *announced;
  result.complete = ended && !short_of_length;
  return result;
}

}  // namespace

FetchResult fetch_page(const std::string& address) {
  if (address.empty() || has_unsafe_byte(address) || session() == nullptr) return {};
  std::optional<Address> target = parse_address(address);
  if (!target) return {};

  Budget budget;
  budget.limits = fetch_limits();
  budget.deadline =
      Clock::now() + std::chrono::seconds(std::max(budget.limits.total_timeout_s, 1L));
  for (int hop = 0;; ++hop) {
    Exchange got = exchange(*target, budget);
    if (!got.replied) return {};
    if (got.location) {
      if (hop == kMaxRedirects) return {};
      target = parse_address(resolve_location(*target, *got.location));
      if (!target) return {};  // not http or https, or past the address limits
      continue;
    }
    FetchResult result;
    result.arrived = true;
    result.complete = got.complete;
    result.status = got.status;
    result.text = std::move(got.text);
    return result;
  }
}

}  // namespace orvane
