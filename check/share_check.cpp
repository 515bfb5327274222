#include "check/share_check.h"

#include <string>

#include "behaviour/program.h"
#include "behaviour/window_definition.h"
#include "check/share_status.h"
#include "common/fetch.h"
#include "common/program_text.h"
#include "search/results_fill.h"

namespace orvane {

namespace {

constexpr ProgramText kNoShares = "暂时未找到分享，请先输入关键字进行搜索。";
constexpr ProgramText kSearchRunning = "正在搜索中...稍等一会再检查！";

struct Counts {
  int normal = 0;
  int invalid = 0;
  int unknown = 0;

  void add(ShareStatus status) {
    switch (status) {
      case ShareStatus::Normal:
        ++normal;
        break;
      case ShareStatus::Invalid:
        ++invalid;
        break;
      case ShareStatus::Unknown:
        ++unknown;
        break;
    }
  }
};

// "稍等一会，约<rows>个分享，当前：<done>"
std::string progress_caption(int rows, int done) {
  static constexpr ProgramText kAbout = "稍等一会，约", kSharesNow = "个分享，当前：";
  return kAbout.gbk() + std::to_string(rows) + kSharesNow.gbk() + std::to_string(done);
}

// "正常：<n>，失效：<n>，未知：<n>"
std::string counts_caption(const Counts& counts) {
  static constexpr ProgramText kNormal = "正常：", kInvalid = "，失效：", kUnknown = "，未知：";
  return kNormal.gbk() + std::to_string(counts.normal) + kInvalid.gbk() +
         std::to_string(counts.invalid) + kUnknown.gbk() + std::to_string(counts.unknown);
}

ShareStatus check_one(const Program& program, int row) {
  const std::string share_id = program.window.cell(row, kResultsShareIdColumn);
  // No id, no share: "/go/" alone is the site's own page, never a share's.
  if (share_id.empty()) return ShareStatus::Unknown;
  // The very address the double-click opens; an id no address keeps whole is not asked for.
  const std::string address = share_page_address(program.endpoints, share_id);
  if (address.empty()) return ShareStatus::Unknown;
  // A page that never arrived is not a live share: it was not checked at all.
  return judge_fetched_page(fetch_page(address));
}

void begin_check(Program& program) {
  program.window.set_check_enabled(false);
  program.checking = true;
  program.window.set_check_picture_visible(true);
  program.window.set_check_picture(Picture::Checking);
}

void end_check(Program& program, const Counts& counts) {
  program.window.set_check_caption(counts_caption(counts));
  program.window.set_check_enabled(true);
  program.checking = false;
  program.window.set_check_picture_visible(false);
}

}  // namespace

// One run of the check, where 停止检查 can reach it.
struct ShareCheckRun {
  int rows = 0;
  int done = 0;  // rows with this run's verdict
  Counts counts;
  bool stopped = false;
};

namespace {

// Forgets the run when it ends, however it ends, unless a later run has taken its place.
class RunRegistration {
 public:
  RunRegistration(Program& program, ShareCheckRun& run) : m_program(program), m_run(run) {
    m_program.check_run = &m_run;
  }
  ~RunRegistration() {
    if (m_program.check_run == &m_run) m_program.check_run = nullptr;
  }
  RunRegistration(const RunRegistration&) = delete;
  RunRegistration& operator=(const RunRegistration&) = delete;

 private:
  Program& m_program;
  ShareCheckRun& m_run;
};

}  // namespace

void check_all_shares(Program& program) {
  Window& window = program.window;
  const int rows = window.row_count();
  if (rows == 0) {
    window.show_message(kNoShares.gbk());
    return;
  }
  if (program.searching) {
    window.show_message(kSearchRunning.gbk());
    return;
  }

  begin_check(program);
  ShareCheckRun run;
  run.rows = rows;
  const RunRegistration registration(program, run);
  for (int k = 1; k <= rows; ++k) {
    const int row = k - 1;
    const ShareStatus status = check_one(program, row);
    window.set_cell(row, kResultsStatusColumn, share_status_text(status));
    run.counts.add(status);
    run.done = k;
    window.wait_responsive(1000);
    // A stopped run has already shown its end; the window may hold another run's state now.
    if (window.closed() || run.stopped) return;
    window.set_check_caption(progress_caption(rows, k));
  }
  end_check(program, run.counts);
}

void stop_share_check(Program& program) {
  ShareCheckRun* run = program.check_run;
  if (run == nullptr || run->stopped) return;
  run->stopped = true;
  program.check_run = nullptr;
  Window& window = program.window;
  // An earlier check's verdict in a row this run never reached would pass for this run's.
  for (int row = run->done; row < run->rows; ++row) {
    if (!window.cell(row, kResultsStatusColumn).empty())
      window.set_cell(row, kResultsStatusColumn, "");
  }
  end_check(program, run->counts);
}

}  // namespace orvane
