/*
 * Runs each page visit on its own thread; a counter in state shared with the workers lets finish
 * wait, within a time limit, for all of them to end, then joins the threads or else detaches them.
 */
#include "win32/stats_visit.h"

#include "common/fetch.h"

namespace orvane::win32 {

StatsVisits::StatsVisits() : m_shared(std::make_shared<Shared>()) {}

StatsVisits::~StatsVisits() { finish(std::chrono::milliseconds(0)); }

void StatsVisits::start(const std::string& address) {
  {
    std::lock_guard lock(m_shared->mutex);
    ++m_shared->running;
  }
  // The shared pointer is captured by value, so a detached worker keeps the mutex, counter and
  // condition variable alive after this object is gone.
  m_threads.emplace_back([shared = m_shared, address] {
    fetch_page(address);  // the page is only requested
    std::lock_guard lock(shared->mutex);
    --shared->running;
    shared->ended.notify_all();
  });
}

bool StatsVisits::finish(std::chrono::milliseconds patience) {
  bool all_ended;
  {
    std::unique_lock lock(m_shared->mutex);
    all_ended = m_shared->ended.wait_for(lock, patience, [&] { return m_shared->running == 0; });
  }
  for (std::thread& thread : m_threads) {
    if (!thread.joinable()) continue;
    if (all_ended) {
      thread.join();
    } else {
      thread.detach();
    }
  }
  m_threads.clear();
  return all_ended;
}

}  // namespace orvane::win32
