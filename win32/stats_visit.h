#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The hidden web view's page visits: each a GET on a worker thread whose reply nobody
// reads, so the window never waits for it.

namespace orvane::win32 {

class StatsVisits {
 public:
  StatsVisits();
  ~StatsVisits();  // waits for the visits as finish() does
  StatsVisits(const StatsVisits&) = delete;
  StatsVisits& operator=(const StatsVisits&) = delete;

  void start(const std::string& address);
  // Waits up to `patience` for every visit to end. False when one still runs: its thread is
  // left behind, and the process must end without running its static destructors
  // (ExitProcess), since the visit may still be using them.
  bool finish(std::chrono::milliseconds patience);

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
  };
  std::shared_ptr<Shared> m_shared;
  std::vector<std::thread> m_threads;
};

}  // namespace orvane::win32
