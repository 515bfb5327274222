#include "common/fetch.h"

#include "common/address.h"
#include "common/curl_request.h"
#include "common/proxy.h"
#include "common/reply.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <curl/curl.h>

namespace orvane {

namespace {

constexpr char kAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr char kProtocols[] = "http,https";
constexpr long kMaxRedirects = 10;

// The process's one HTTP client: libcurl set up once, and a handle holding the fixed request
// properties that every fetch copies. It lives until the process ends.
class HttpClient {
 public:
  static HttpClient& instance() {
    static HttpClient client;
    return client;
  }

  // A handle for one fetch, with the fixed properties set; null when the client is unusable.
  CURL* new_handle() {
    std::lock_guard lock(m_mutex);
    return m_template ? curl_easy_duphandle(m_template) : nullptr;
  }

 private:
  HttpClient() {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return;
    m_global = true;
    // Our one header line; the empty form drops what a proxy would otherwise be told.
    m_headers = curl_slist_append(nullptr, "Accept: */*");
    m_proxy_headers = curl_slist_append(nullptr, "Proxy-Connection:");
    m_template = curl_easy_init();
    if (m_template && m_headers && m_proxy_headers) configure(m_template);
  }

  ~HttpClient() {
    if (m_template) curl_easy_cleanup(m_template);
    curl_slist_free_all(m_headers);
    curl_slist_free_all(m_proxy_headers);
    if (m_global) curl_global_cleanup();
  }

  void configure(CURL* curl) {
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kAgent);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, m_headers);
    curl_easy_setopt(curl, CURLOPT_PROXYHEADER, m_proxy_headers);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kProtocols);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // A proxy's answer to CONNECT is no reply of the server's.
    curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  }

  std::mutex m_mutex;
  bool m_global = false;
  curl_slist* m_headers = nullptr;
  curl_slist* m_proxy_headers = nullptr;
  CURL* m_template = nullptr;
};

struct HandleDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

// Success, or a failure after which the bytes so far are a reply cut short, not a failed request.
detail::TransferEnd transfer_end(CURLcode code) {
  switch (code) {
    case CURLE_OK:
      return detail::TransferEnd::finished;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_WRITE_ERROR:
      return detail::TransferEnd::cut;
    default:
      return detail::TransferEnd::failed;
  }
}

// libcurl hands over every reply's head, line by line, and the body of the one it does not
// follow; the reading decides the rest.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  // Short of what was given at the cap: libcurl ends the transfer there.
  return static_cast<detail::ReplyReading*>(user)->body(std::string_view(data, size * count));
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<detail::ReplyReading*>(user)->head_line(std::string_view(data, size * count));
  return size * count;
}

void apply_limits(CURL* curl, const FetchLimits& limits) {
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::max(limits.connect_timeout_ms, 1L));
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(limits.stall_timeout_s, 1L));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, std::max(limits.total_timeout_s, 1L));
}

}  // namespace

namespace detail {

CURL* new_request(const std::string& address, const FetchLimits& limits) {
  const std::optional<Address> parsed = parse_address(address);
  if (!parsed) return nullptr;
  const std::string url = parsed->text();
  CURL* curl = HttpClient::instance().new_handle();
  if (curl == nullptr) return nullptr;
  apply_limits(curl, limits);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());  // libcurl keeps its own copy
  // The desktop's proxy for this address. libcurl still applies no_proxy on top, which
  // libproxy ignores for "*".
  if (const std::optional<std::string> proxy = desktop_proxy(url))
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy->c_str());
  return curl;
}

}  // namespace detail

FetchResult fetch_page(const std::string& address) {
  const FetchLimits limits = fetch_limits();
  std::unique_ptr<CURL, HandleDeleter> curl(detail::new_request(address, limits));
  if (!curl) return {};

  detail::ReplyReading reading(limits.max_body_bytes);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reading);
  curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &reading);
  const CURLcode code = curl_easy_perform(curl.get());

  long redirects = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_REDIRECT_COUNT, &redirects);
  // libcurl checks the chunks it decodes: a cut one ends as CURLE_PARTIAL_FILE.
  return reading.finish(transfer_end(code), redirects, detail::ChunkFraming::checked);
}

}  // namespace orvane
