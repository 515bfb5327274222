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
// bounds each wait, this file bounds the speed and the total. What the reply means (its status,
// its length, whether its body is whole) is read in reply.cpp, the address checks are
// address.cpp's: both are the Linux build's too.
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/address.h"
#include "common/fetch.h"
#include "common/proxy_lookup.h"
#include "common/reply.h"

namespace orvane {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr wchar_t kAgent[] = L"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr int kMaxRedirects = 10;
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

std::wstring widen(std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::string narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += c < 0x100 ? static_cast<char>(c) : '?';
  return out;
}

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

// The session the lookups go through, with the fetch's time-outs, so that a lookup left
// running past its wait ends by itself as well.
HINTERNET lookup_session(const FetchLimits& limits) {
  static const HINTERNET handle = WinHttpOpen(kAgent, WINHTTP_ACCESS_TYPE_NO_PROXY,
                                              WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  if (handle) {
    const int connect_ms = static_cast<int>(std::max(limits.connect_timeout_ms, 1L));
    const int stall_ms = static_cast<int>(std::max(limits.stall_timeout_s, 1L) * 1000);
    WinHttpSetTimeouts(handle, connect_ms, connect_ms, stall_ms, stall_ms);
  }
  return handle;
}

// What automatic detection or the configuration script says for `url`; nothing on failure.
std::optional<WinHttpProxy> ask_script(HINTERNET handle, const std::wstring& url, bool detect,
                                       const std::wstring& script) {
  WINHTTP_AUTOPROXY_OPTIONS options{};
  if (detect) {
    options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
    options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
  }
  if (!script.empty()) {
    options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
    options.lpszAutoConfigUrl = script.c_str();
  }
  WINHTTP_PROXY_INFO found{};
  if (!handle || !WinHttpGetProxyForUrl(handle, url.c_str(), &options, &found)) return std::nullopt;
  return WinHttpProxy{found.dwAccessType, take(found.lpszProxy), take(found.lpszProxyBypass)};
}

// The proxy the user's settings give for `address`: automatic detection or a configuration
// script first, then the manual proxy with its bypass list, else direct. The script's answer
// is kept per host for a while; a script that failed, or took longer than the fetch's limits
// allow, is left alone for that while, and the manual proxy or a direct connection serves.
WinHttpProxy system_proxy(const Address& address, const FetchLimits& limits,
                          Clock::time_point deadline) {
  WinHttpProxy direct;
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
  if (!WinHttpGetIEProxyConfigForCurrentUser(&config)) return direct;
  const std::wstring auto_config = take(config.lpszAutoConfigUrl);
  const std::wstring manual = take(config.lpszProxy);
  const std::wstring bypass = take(config.lpszProxyBypass);
  if (config.fAutoDetect || !auto_config.empty()) {
    static detail::ProxyLookups<WinHttpProxy> lookups;
    const bool detect = config.fAutoDetect;
    const std::string source = (detect ? "detect " : "") + narrow(auto_config);
    const std::string origin = Address{address.https, address.host, address.port, ""}.text();
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    const HINTERNET handle = lookup_session(limits);
    const std::optional<WinHttpProxy> answer = lookups.find(
        source, origin, std::clamp(left, milliseconds(1), detail::proxy_lookup_wait(limits)), true,
        [handle, url = widen(address.text()), detect, auto_config] {
          return ask_script(handle, url, detect, auto_config);
        });
    if (answer) {
      if (answer->access == WINHTTP_ACCESS_TYPE_NAMED_PROXY && !answer->proxy.empty())
        return *answer;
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

// What one request gave: how its transfer ended, and where a redirect leads.
struct Exchange {
  detail::TransferEnd end = detail::TransferEnd::failed;
  std::optional<std::string> location;  // of a 3xx reply
};

struct Budget {
  FetchLimits limits;
  Clock::time_point deadline;
};

// The body after the head: read until its end, a read fails, the cap, a stall or the end of
// the transfer's time.
detail::TransferEnd read_body(HINTERNET request, const Budget& budget,
                              detail::ReplyReading& reading) {
  using detail::TransferEnd;
  const long stall_ms = std::max(budget.limits.stall_timeout_s, 1L) * 1000;
  std::string piece(kReadPiece, '\0');
  // Under 1 byte/s over a whole stall period ends the transfer.
  auto window_start = Clock::now();
  std::size_t window_bytes = 0;
  for (;;) {
    if (Clock::now() >= budget.deadline) return TransferEnd::cut;
    set_receive_wait(request, wait_ms(stall_ms, budget.deadline));
    // Only what has arrived is asked for: a read of more waits for it, and a reset or a
    // time-out during that wait would take the bytes already there with it.
    DWORD available = 0;
    // A time-out (12002 on Windows, 10060 under Wine), a reset, a cut: the bytes so far stay.
    if (!WinHttpQueryDataAvailable(request, &available)) return TransferEnd::cut;
    if (available == 0) return TransferEnd::finished;
    DWORD got = 0;
    const DWORD want = std::min<DWORD>(available, static_cast<DWORD>(piece.size()));
    if (!WinHttpReadData(request, piece.data(), want, &got)) return TransferEnd::cut;
    if (got == 0) return TransferEnd::finished;
    // Over the cap: the bytes up to it stay.
    if (reading.body(std::string_view(piece.data(), got)) < got) return TransferEnd::cut;
    window_bytes += got;
    const auto now = Clock::now();
    if (now - window_start >= milliseconds(stall_ms)) {
      if (window_bytes * 1000 < static_cast<std::size_t>(stall_ms)) return TransferEnd::cut;
      window_start = now;
      window_bytes = 0;
    }
  }
}

// The head as it arrived, line by line, to the reading.
void hand_over_head(std::wstring_view raw_headers, detail::ReplyReading& reading) {
  while (!raw_headers.empty()) {
    const std::size_t end = raw_headers.find(L"\r\n");
    reading.head_line(narrow(std::wstring(raw_headers.substr(0, end))));
    raw_headers.remove_prefix(end == std::wstring_view::npos ? raw_headers.size() : end + 2);
  }
}

Exchange exchange(const Address& address, const Budget& budget, detail::ReplyReading& reading) {
  Exchange result;
  const FetchLimits& limits = budget.limits;
  const WinHttpProxy proxy = system_proxy(address, limits, budget.deadline);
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
  hand_over_head(*raw_headers, reading);

  const long status = reading.status();
  // As libcurl: 304, 305 and 306 are not redirects, whatever they carry.
  if (status >= 300 && status <= 399 && status != 304 && status != 305 && status != 306) {
    if (auto location = query_text(request.h, WINHTTP_QUERY_LOCATION))
      result.location = narrow(*location);
  }
  result.end = detail::TransferEnd::finished;
  if (result.location) return result;  // a redirect's own body is never read
  result.end = read_body(request.h, budget, reading);
  return result;
}

}  // namespace

FetchResult fetch_page(const std::string& address) {
  std::optional<Address> target = parse_address(address);
  if (!target || session() == nullptr) return {};

  Budget budget;
  budget.limits = fetch_limits();
  budget.deadline =
      Clock::now() + std::chrono::seconds(std::max(budget.limits.total_timeout_s, 1L));
  detail::ReplyReading reading(budget.limits.max_body_bytes);
  for (long hop = 0;; ++hop) {
    const Exchange got = exchange(*target, budget, reading);
    if (got.location) {
      if (hop == kMaxRedirects) return {};
      target = parse_address(resolve_location(*target, *got.location));
      if (!target) return {};  // not http or https, or past the address limits
      continue;
    }
    // WinHTTP hands chunks over decoded, and under Wine a chunked body cut at a chunk's edge
    // or without its last chunk ends as a whole one does.
    return reading.finish(got.end, hop, detail::ChunkFraming::unchecked);
  }
}

}  // namespace orvane
