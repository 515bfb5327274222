// The figures the wait and stats page tests prove only by order: how long the hidden web
// view's start() call holds the window's thread, what a 500 ms wait costs in processor
// time, and how soon a quit ends a running (nested) wait.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <QApplication>
#include <QTimer>
#include <benchmark/benchmark.h>

#include "app/stats_visit.h"
#include "bench/probe_common.h"
#include "common/responsive_wait.h"
#include "tests/support/scripted_server.h"

namespace {

using orvane::bench::monotonic_ns;
using orvane::bench::process_cpu_ms;
using namespace std::chrono_literals;
namespace Reply = orvane::test::Reply;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

// The start() call alone, with the reply 300 ms away: the first call of the process (which
// sets up libcurl's multi handle) and the later ones.
void BM_StatsPageLoadCall(benchmark::State& state) {
  orvane::test::ScriptedServer server;
  server.on("/tj.html",
            orvane::test::Script().sleep(300ms).send(Reply::head(200) + "<html></html>"));
  const QString address = QString::fromStdString(server.base_url() + "/tj.html?ver=1.0");
  std::vector<double> calls_ms;
  for (auto _ : state) {
    orvane::StatsVisits view;
    const long long start = monotonic_ns();
    view.start(address);
    const double ms = (monotonic_ns() - start) / 1e6;
    state.SetIterationTime(ms / 1e3);
    calls_ms.push_back(ms);
    while (view.loading()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  state.counters["first_call_ms"] = calls_ms.front();
  state.counters["median_later_ms"] =
      median(std::vector<double>(calls_ms.begin() + 1, calls_ms.end()));
}
BENCHMARK(BM_StatsPageLoadCall)->Iterations(11)->UseManualTime()->Unit(benchmark::kMillisecond);

// Processor time of the process over wait_responsive(500): a wait that sleeps uses next to
// none, a spinning one all 500 ms.
void BM_WaitProcessorTime(benchmark::State& state) {
  std::vector<double> cpu_ms;
  for (auto _ : state) {
    const double before = process_cpu_ms();
    orvane::wait_responsive(500);
    cpu_ms.push_back(process_cpu_ms() - before);
  }
  state.counters["cpu_ms"] = median(cpu_ms);
}
BENCHMARK(BM_WaitProcessorTime)->Iterations(5)->Unit(benchmark::kMillisecond);

// A quit ends every wait for the rest of the process, so each sample is a child process
// (this program with "quit-probe"): the time from quit_all_waits() (the window closing)
// inside a nested wait to the return of the outer one.
double quit_probe_ms(const char* self) {
  const std::string command = std::string(self) + " quit-probe";
  FILE* child = popen(command.c_str(), "r");
  if (child == nullptr) return -1;
  double ms = -1;
  if (std::fscanf(child, "%lf", &ms) != 1) ms = -1;
  return pclose(child) == 0 ? ms : -1;
}

void BM_QuitEndsNestedWait(benchmark::State& state) {
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) {
    state.SkipWithError("cannot find this program");
    return;
  }
  std::vector<double> samples;
  for (auto _ : state) {
    const double ms = quit_probe_ms(self);
    if (ms < 0) {
      state.SkipWithError("quit-probe failed");
      return;
    }
    state.SetIterationTime(ms / 1e3);
    samples.push_back(ms);
  }
  state.counters["median_ms"] = median(samples);
  state.counters["max_ms"] = *std::max_element(samples.begin(), samples.end());
}
BENCHMARK(BM_QuitEndsNestedWait)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

int quit_probe() {
  long long quit_at = 0;
  QTimer::singleShot(50, [&] {
    QTimer::singleShot(50, [&] {
      quit_at = monotonic_ns();
      orvane::quit_all_waits();  // what closing the window does
    });
    orvane::wait_responsive(10000);
  });
  const bool ended_by_timer = orvane::wait_responsive(20000);
  const long long returned_at = monotonic_ns();
  if (ended_by_timer || quit_at == 0) return 1;
  std::printf("%.3f\n", (returned_at - quit_at) / 1e6);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "quit-probe") == 0) return quit_probe();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
