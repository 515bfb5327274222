/*
 * Keeps a test window whose every Window call writes one log line through record() and then
 * changes m_state, so the log and the state tell the same story. The three waiting calls never
 * block: they log, then arrive_at() counts that kind of moment and runs the actions during() put
 * at that count or at kEvery, which is how tests deliver clicks inside a running handler. One
 * mutex guards only the log and the message list, because the loopback server's threads call
 * note(); m_state has no lock. After close() the waits return early and run no more actions.
 */
#include "tests/behaviour/recording_window.h"

namespace orvane::test {

namespace {

// cell() and set_cell() reject any column outside 0 to 6, and append_row() makes rows this wide.
constexpr int kColumns = 7;

std::string flag(bool on) { return on ? "1" : "0"; }

}  // namespace

// Each of the four enumerators returns its own name, so "?" comes back only for a value outside
// them.
const char* picture_name(Picture picture) {
  switch (picture) {
    case Picture::ConnectionProblem:
      return "ConnectionProblem";
    case Picture::NothingFound:
      return "NothingFound";
    case Picture::Loading:
      return "Loading";
    case Picture::Checking:
      return "Checking";
  }
  return "?";
}

// Set directly rather than through the setters, so a new window starts with an empty log.
RecordingWindow::RecordingWindow() {
  m_state.keyword = "\xC7\xEB\xCA\xE4\xC8\xEB\xB9\xD8\xBC\xFC\xD7\xD6";  // 请输入关键字
  // 马上一键检查所有分享是否失效？
  m_state.check_caption =
      "\xC2\xED\xC9\xCF\xD2\xBB\xBC\xFC\xBC\xEC\xB2\xE9\xCB\xF9\xD3\xD0\xB7\xD6\xCF\xED\xCA\xC7"
      "\xB7\xF1\xCA\xA7\xD0\xA7\xA3\xBF";
}

// A second call for the same moment and count replaces the first action.
void RecordingWindow::during(Moment moment, int nth, std::function<void()> action) {
  m_actions[{moment, nth}] = std::move(action);
}

void RecordingWindow::close() {
  record("close");
  m_state.closed = true;
}

// Not logged; the addresses are kept in order, and the call always reports success.
bool RecordingWindow::open_in_browser(const std::string& address) {
  m_state.opened_addresses.push_back(address);
  return true;
}

void RecordingWindow::minimize() {
  record("minimize");
  ++m_state.minimized;
}

std::vector<std::string> RecordingWindow::log() const {
  std::lock_guard lock(m_log_mutex);
  return m_log;
}

// Each line is taken at most once, even when several prefixes match it.
std::vector<std::string> RecordingWindow::log_of(
    std::initializer_list<std::string_view> prefixes) const {
  std::vector<std::string> lines;
  for (const std::string& line : log())
    for (std::string_view prefix : prefixes)
      if (line.starts_with(prefix)) {
        lines.push_back(line);
        break;
      }
  return lines;
}

std::vector<std::string> RecordingWindow::messages() const {
  std::lock_guard lock(m_log_mutex);
  return m_messages;
}

// The moment counts and the registered actions stay, so a later pause still counts on from before.
void RecordingWindow::clear_log() {
  std::lock_guard lock(m_log_mutex);
  m_log.clear();
  m_messages.clear();
}

void RecordingWindow::note(const std::string& line) {
  std::lock_guard lock(m_log_mutex);
  m_log.push_back(line);
}

void RecordingWindow::arrive_at(Moment moment) {
  // Counts start at 1, and kEvery is 0, so the two keys never collide; when both are set, the
  // numbered action runs first.
  const int nth = ++m_reached[moment];
  for (int key : {nth, kEvery}) {
    auto found = m_actions.find({moment, key});
    if (found == m_actions.end()) continue;
    // A copy: the action may set up the next one in its place.
    std::function<void()> action = found->second;
    action();
  }
}

void RecordingWindow::set_results_visible(bool visible) {
  record("results_visible=" + flag(visible));
  m_state.results_visible = visible;
}

// The selection goes too, so selected_row() then returns -1.
void RecordingWindow::delete_all_rows() {
  record("delete_all_rows");
  m_state.rows.clear();
  m_state.selected_rows.clear();
}

// The new row's index is the old count: with 2 rows this logs "append_row=2" and returns 2.
int RecordingWindow::append_row() {
  const int row = row_count();
  record("append_row=" + std::to_string(row));
  m_state.rows.emplace_back(kColumns);
  return row;
}

std::string RecordingWindow::cell(int row, int column) const {
  // Out of range gives an empty string rather than an error.
  if (row < 0 || row >= row_count() || column < 0 || column >= kColumns) return {};
  return m_state.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void RecordingWindow::set_cell(int row, int column, const std::string& text) {
  // Logged before the range check, so an ignored write still shows in the log.
  record("cell(" + std::to_string(row) + "," + std::to_string(column) + ")=" + text);
  if (row < 0 || row >= row_count() || column < 0 || column >= kColumns) return;
  m_state.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
}

// The lowest selected index that is a real row: {4, 1} with 3 rows gives 1, and none gives -1.
int RecordingWindow::selected_row() const {
  int first = -1;
  for (int row : m_state.selected_rows)
    if (row >= 0 && row < row_count() && (first < 0 || row < first)) first = row;
  return first;
}

void RecordingWindow::set_status_column_width(int width) {
  record("status_column_width=" + std::to_string(width));
  m_state.status_column_width = width;
}

void RecordingWindow::set_keyword_text(const std::string& text) {
  record("keyword=" + text);
  m_state.keyword = text;
}

void RecordingWindow::set_search_enabled(bool enabled) {
  record("search_enabled=" + flag(enabled));
  m_state.search_enabled = enabled;
}

void RecordingWindow::set_message_picture_visible(bool visible) {
  record("message_picture_visible=" + flag(visible));
  m_state.message_picture_visible = visible;
}

void RecordingWindow::set_message_picture(Picture picture) {
  record(std::string("message_picture=") + picture_name(picture));
  m_state.message_picture = picture_name(picture);
}

void RecordingWindow::set_message_picture_size(int width, int height) {
  record("message_picture_size=" + std::to_string(width) + "x" + std::to_string(height));
  m_state.message_picture_size = {width, height};
}

void RecordingWindow::set_check_enabled(bool enabled) {
  record("check_enabled=" + flag(enabled));
  m_state.check_enabled = enabled;
}

void RecordingWindow::set_check_caption(const std::string& caption) {
  record("check_caption=" + caption);
  m_state.check_caption = caption;
}

void RecordingWindow::set_check_picture_visible(bool visible) {
  record("check_picture_visible=" + flag(visible));
  m_state.check_picture_visible = visible;
}

void RecordingWindow::set_check_picture(Picture picture) {
  record(std::string("check_picture=") + picture_name(picture));
  m_state.check_picture = picture_name(picture);
}

void RecordingWindow::set_upgrade_link_visible(bool visible) {
  record("upgrade_link_visible=" + flag(visible));
  m_state.upgrade_link_visible = visible;
}

void RecordingWindow::set_upgrade_link_address(const std::string& address) {
  record("upgrade_link_address=" + address);
  m_state.upgrade_link_address = address;
}

void RecordingWindow::set_announcement_caption(const std::string& caption) {
  record("announcement_caption=" + caption);
  m_state.announcement_caption = caption;
}

void RecordingWindow::set_announcement_color(Rgb color) {
  record("announcement_color=" + std::to_string(color.red) + "," + std::to_string(color.green) +
         "," + std::to_string(color.blue));
  m_state.announcement_color = color;
}

void RecordingWindow::start_stats_visit(const std::string& address) {
  record("web_view=" + address);
  m_state.web_view_address = address;
}

void RecordingWindow::show_message(const std::string& text) {
  record("message=" + text);
  {
    std::lock_guard lock(m_log_mutex);
    m_messages.push_back(text);
  }
  arrive_at(Moment::Message);
}

bool RecordingWindow::wait_responsive(int milliseconds) {
  record("wait_responsive(" + std::to_string(milliseconds) + ")");
  // Once closed, no action runs; an action that closes the window makes this call return false
  // too.
  if (m_state.closed) return false;
  arrive_at(Moment::Wait);
  return !m_state.closed;
}

void RecordingWindow::pump_events_for(int milliseconds) {
  record("pump_events_for(" + std::to_string(milliseconds) + ")");
  // The pause is logged either way, but only a positive pause on an open window counts towards
  // `nth`.
  if (milliseconds <= 0 || m_state.closed) return;
  arrive_at(Moment::Pause);
}

}  // namespace orvane::test
