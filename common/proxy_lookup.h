#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "common/fetch.h"

// The desktop's proxy lookup kept within the fetch's limits, on every platform. A lookup may
// have to fetch a proxy script (PAC) first, and the systems' own calls for it take no deadline:
// measured, Wine's WinHttpGetProxyForUrl waited over 900 s for a script server that never
// answered, and GIO's GNOME resolver 25 s for every request while its PAC runner was stuck.

namespace orvane::detail {

// How long a script's answer is kept, and a script that failed left alone, rather than asked
// again before every request: what Windows' own clients do.
inline constexpr std::chrono::minutes kProxyAnswerLife{15};

// At most what one script download may take under the fetch's limits (a connection, then a
// transfer that must not stall), and never past the whole transfer's limit.
inline std::chrono::milliseconds proxy_lookup_wait(const FetchLimits& limits) {
  const long connect_ms = std::max(limits.connect_timeout_ms, 1L);
  const long stall_ms = std::max(limits.stall_timeout_s, 1L) * 1000;
  const long total_ms = std::max(limits.total_timeout_s, 1L) * 1000;
  return std::chrono::milliseconds(std::min(connect_ms + stall_ms, total_ms));
}

// Lookups of one platform. `Answer` is the platform's own form of a proxy choice.
template <typename Answer>
class ProxyLookups {
 public:
  using Clock = std::chrono::steady_clock;
  using Ask = std::function<std::optional<Answer>()>;  // nothing when the lookup failed

  // `keep_answers`: whether a good answer is kept too (for kProxyAnswerLife, per `source` and
  // `origin`), or only a failure. `source` names what is asked (the script's address), `origin`
  // the scheme, host and port the answer is for. `ask` runs on a thread of its own and is
  // waited for at most `wait`; one still running after that is left to end by itself, its
  // answer unused, and counts as failed. Nothing when the lookup failed, now or within the
  // last kProxyAnswerLife for this source.
  std::optional<Answer> find(const std::string& source, const std::string& origin,
                             std::chrono::milliseconds wait, bool keep_answers, Ask ask) {
    // One lookup at a time: a second caller waits for the first and takes what it learnt.
    std::lock_guard lock(m_mutex);
    const auto now = Clock::now();
    if (const auto kept = m_answers.find({source, origin});
        kept != m_answers.end() && now < kept->second.second)
      return kept->second.first;
    if (const auto failed = m_failed_until.find(source);
        failed != m_failed_until.end() && now < failed->second)
      return std::nullopt;
    std::optional<Answer> answer = run_bounded(std::move(ask), wait);
    if (!answer)
      m_failed_until[source] = Clock::now() + kProxyAnswerLife;
    else if (keep_answers)
      m_answers[{source, origin}] = {*answer, Clock::now() + kProxyAnswerLife};
    return answer;
  }

 private:
  struct Pending {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::optional<Answer> answer;
  };

  static std::optional<Answer> run_bounded(Ask ask, std::chrono::milliseconds wait) {
    auto pending = std::make_shared<Pending>();
    try {
      std::thread([pending, ask = std::move(ask)] {
        std::optional<Answer> answer = ask();
        std::lock_guard lock(pending->mutex);
        pending->answer = std::move(answer);
        pending->done = true;
        pending->finished.notify_all();
      }).detach();
    } catch (const std::system_error&) {
      return std::nullopt;  // no thread to be had: as a lookup that failed
    }
    std::unique_lock lock(pending->mutex);
    if (!pending->finished.wait_for(lock, wait, [&] { return pending->done; })) return std::nullopt;
    return pending->answer;
  }

  std::mutex m_mutex;
  std::map<std::pair<std::string, std::string>, std::pair<Answer, Clock::time_point>> m_answers;
  std::map<std::string, Clock::time_point> m_failed_until;
};

}  // namespace orvane::detail
