#include "common/fetch.h"

#include <mutex>

// What every platform's fetch shares; the request itself is in fetch_curl.cpp (libcurl) and
// fetch_winhttp.cpp (WinHTTP).

namespace orvane {

namespace {

std::mutex g_limits_mutex;
FetchLimits g_limits;

}  // namespace

FetchLimits fetch_limits() {
  std::lock_guard lock(g_limits_mutex);
  return g_limits;
}

void set_fetch_limits(const FetchLimits& limits) {
  std::lock_guard lock(g_limits_mutex);
  g_limits = limits;
}

std::string fetch_page_text(const std::string& address) { return fetch_page(address).text; }

}  // namespace orvane
