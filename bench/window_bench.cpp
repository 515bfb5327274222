// What a user waits for, measured through the real window against a loopback server:
// start-up beside a bare Qt window, a search from Enter to the shown list, a share check,
// and what an idle shown window costs. Start-up and idle run in child processes (the
// probes), so each measures a fresh process.
#include <sys/resource.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <benchmark/benchmark.h>

#include "app/keyword_edit.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "app/results_list.h"
#include "check/share_check.h"
#include "common/fetch.h"
#include "tests/support/scripted_server.h"

extern char** environ;

namespace {

namespace Reply = orvane::test::Reply;
using orvane::test::ScriptedServer;

long long monotonic_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// Processor time the hypervisor gave to other guests while this machine wanted it
// (all processors, from /proc/stat). Busy pauses cannot tell it from their own time.
double steal_ms() {
  std::FILE* stat = std::fopen("/proc/stat", "r");
  if (stat == nullptr) return 0;
  unsigned long long v[8] = {};
  const int got = std::fscanf(stat, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &v[0], &v[1],
                              &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]);
  std::fclose(stat);
  return got == 8 ? double(v[7]) * 1000.0 / double(sysconf(_SC_CLK_TCK)) : 0;
}

double thread_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::string reply_of(int count) {
  std::string reply = "[";
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    reply += "{\"title\":\"\\u4e2d\\u6587 book " + n +
             "\",\"catid\":\"1\",\"filetype\":\"rar\",\"filesize\":\"12M\",\"hits\":\"" + n +
             "\",\"sharexiazai\":\"" + n + "\",\"url\":\"s" + n + "\"},";
  }
  return reply + "]";
}

// A service that answers at once: version, stats page, a small search, share pages.
void serve_program(ScriptedServer& server, int search_records) {
  server.on("/version.txt", Reply::ok("1.0"));
  server.on("/tj.html", Reply::ok("<html></html>"));
  server.on("/s/", Reply::ok(reply_of(search_records)));
  server.set_default(Reply::ok("<html>share page</html>"));
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 != 0 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

struct ProbeRun {
  long long started_ns = 0;
  std::vector<double> fields;  // the numbers of the probe's one output line
  double cpu_ms = 0;           // the child's whole processor time
};

bool run_probe(const char* probe, const std::vector<std::string>& args, ProbeRun& run) {
  int out[2];
  if (pipe(out) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<std::string> words{probe};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  run.started_ns = monotonic_ns();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, probe, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  FILE* reader = fdopen(out[0], "r");
  char line[256] = {};
  const bool got = std::fgets(line, sizeof line, reader) != nullptr;
  std::fclose(reader);
  if (spawned != 0) return false;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.cpu_ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  run.fields.clear();
  for (char* p = line; got && *p != '\0';) {
    char* end = nullptr;
    const double value = std::strtod(p, &end);
    if (end == p) break;
    run.fields.push_back(value);
    p = end;
  }
  return got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Process start (spawn) to the window's first paint, and resident memory once shown.
void startup(benchmark::State& state, const char* probe, const char* mode) {
  ScriptedServer server;
  serve_program(server, 0);
  std::vector<double> shown_ms, cpu_ms, rss_kib;
  for (auto _ : state) {
    ProbeRun run;
    std::vector<std::string> args;
    if (mode != nullptr) args = {mode, server.base_url()};
    if (!run_probe(probe, args, run) || run.fields.size() < 2) {
      state.SkipWithError("probe failed");
      return;
    }
    const double ms = (run.fields[0] - double(run.started_ns)) / 1e6;
    state.SetIterationTime(ms / 1000.0);
    shown_ms.push_back(ms);
    cpu_ms.push_back(run.cpu_ms);
    rss_kib.push_back(run.fields[1]);
  }
  // Medians: a shared machine adds the odd slow start that is no cost of the program.
  state.counters["first_shown_ms"] = median(shown_ms);
  state.counters["cpu_ms"] = median(cpu_ms);
  state.counters["rss_MiB"] = median(rss_kib) / 1024.0;
}

void BM_StartupBareWindow(benchmark::State& state) { startup(state, BARE_WINDOW_PROBE, nullptr); }
void BM_StartupReferenceWindow(benchmark::State& state) {
  startup(state, REFERENCE_WINDOW_PROBE, "window");
}
void BM_StartupProgram(benchmark::State& state) { startup(state, STARTUP_PROBE, "window"); }
BENCHMARK(BM_StartupBareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_StartupReferenceWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);
BENCHMARK(BM_StartupProgram)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// Enter in the keyword box to the filled list painted, for a reply of n records.
void BM_SearchThroughWindow(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  ScriptedServer server;
  serve_program(server, records);
  orvane::MainWindow window(orvane::Endpoints{server.base_url(), server.base_url()});
  window.start();
  window.keyword_box()->setText(QStringLiteral("book"));
  double total_ms = 0, total_cpu_ms = 0;
  std::vector<double> each_ms;
  const double steal_before = steal_ms();
  for (auto _ : state) {
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QElapsedTimer clock;
    clock.start();
    const double cpu_before = thread_cpu_seconds();
    QCoreApplication::sendEvent(window.keyword_box(), &enter);
    QCoreApplication::processEvents();  // the shown list's paint
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    total_cpu_ms += (thread_cpu_seconds() - cpu_before) * 1000.0;
    if (!window.results_list()->isVisible() || window.results_list()->row_count() != records) {
      state.SkipWithError("the search did not list the reply");
      return;
    }
    state.SetIterationTime(ms / 1000.0);
    total_ms += ms;
    each_ms.push_back(ms);
  }
  const double mean = total_ms / double(state.iterations());
  state.counters["median_ms"] = median(each_ms);
  state.counters["steal_ms"] = steal_ms() - steal_before;
  const double floor_ms = records * 10.0;
  state.counters["floor_ms"] = floor_ms;
  state.counters["beyond_floor_ms"] = mean - floor_ms;
  state.counters["beyond_floor_pct"] = 100.0 * (mean - floor_ms) / floor_ms;
  // The pauses are busy: on a quiet machine the window thread holds a processor for the
  // whole search. Less than 100% is time other processes took from it.
  state.counters["on_cpu_pct"] = 100.0 * total_cpu_ms / total_ms;
}
BENCHMARK(BM_SearchThroughWindow)
    ->Arg(20)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchThroughWindow)
    ->Arg(200)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchThroughWindow)
    ->Arg(2000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A 20-row check: wall time beside 20 one-second waits plus the same 20 fetches timed
// alone, and the window thread's processor time (the waits must sleep).
void BM_Check20Rows(benchmark::State& state) {
  constexpr int kRows = 20;
  ScriptedServer server;
  serve_program(server, 0);
  orvane::MainWindow window(orvane::Endpoints{server.base_url(), server.base_url()});
  window.start();
  for (int i = 0; i < kRows; ++i)
    window.results_list()->set_cell(window.results_list()->append_row(), 6,
                                    "s" + std::to_string(i));
  QElapsedTimer fetches;
  fetches.start();
  for (int i = 0; i < kRows; ++i)
    benchmark::DoNotOptimize(
        orvane::fetch_page_text(server.base_url() + "/go/s" + std::to_string(i)));
  const double fetch_ms = double(fetches.nsecsElapsed()) / 1e6;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    const double cpu_before = thread_cpu_seconds();
    orvane::check_all_shares(window.program());
    const double cpu = thread_cpu_seconds() - cpu_before;
    const double wall = double(clock.nsecsElapsed()) / 1e9;
    state.SetIterationTime(wall);
    const double floor_ms = kRows * 1000.0 + fetch_ms;
    state.counters["floor_ms"] = floor_ms;
    state.counters["fetches_ms"] = fetch_ms;
    state.counters["beyond_floor_ms"] = wall * 1000.0 - floor_ms;
    state.counters["cpu_ms"] = cpu * 1000.0;
    state.counters["cpu_pct_of_wall"] = 100.0 * cpu / wall;
  }
}
BENCHMARK(BM_Check20Rows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// An idle shown window: processor time and timer events over a quiet period, right after
// start-up (arg 0) and after a search and a check (arg 1), whose animations are hidden.
int idle_seconds() {
  const char* text = std::getenv("ORVANE_BENCH_IDLE_SECONDS");
  const int seconds = text != nullptr ? std::atoi(text) : 0;
  return seconds > 0 ? seconds : 30;
}

void BM_IdleShownWindow(benchmark::State& state) {
  ScriptedServer server;
  serve_program(server, 3);
  const int seconds = idle_seconds();
  for (auto _ : state) {
    ProbeRun run;
    const char* after = state.range(0) == 0 ? "start" : "search";
    if (!run_probe(STARTUP_PROBE, {"idle", server.base_url(), std::to_string(seconds), after},
                   run) ||
        run.fields.size() < 3) {
      state.SkipWithError("probe failed");
      return;
    }
    state.SetIterationTime(seconds);
    state.counters["idle_s"] = seconds;
    state.counters["cpu_ms"] = run.fields[0];
    state.counters["cpu_pct"] = run.fields[0] / (seconds * 10.0);
    state.counters["timer_events"] = run.fields[1];
    state.counters["events"] = run.fields[2];
  }
  state.SetLabel(state.range(0) == 0 ? "after start-up" : "after a search and a check");
}
BENCHMARK(BM_IdleShownWindow)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  orvane::set_message_observer([](const QString&) {});
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
