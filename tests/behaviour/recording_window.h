#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "behaviour/window.h"

// An in-memory window for the behaviour's tests: it keeps what a front end would show, and
// writes every change and every call into one log, a line each, in order:
//
//   results_visible=0             set_results_visible(false)
//   cell(2,6)=s2                  set_cell(2, 6, "s2")
//   message_picture_size=500x150  set_message_picture_size(500, 150)
//   message=...                   show_message(...)
//   wait_responsive(1000)         the waits, with their milliseconds
//
// Waits never sleep: they return at once, after running the action a test put at that
// moment ("during the 3rd pause, press Enter"), which is how events arrive inside a handler.

namespace orvane::test {

// Where a handler lets window events through.
enum class Moment {
  Wait,     // wait_responsive
  Pause,    // pump_events_for
  Message,  // show_message, while the box is open
};

// The window's run-time state as a front end shows it; starts as the window definition has it.
struct WindowState {
  bool results_visible = true;
  std::vector<std::vector<std::string>> rows;  // seven cells each
  std::vector<int> selected_rows;
  int status_column_width = 81;
  std::string keyword;
  std::map<OrderButton, bool> order = {{OrderButton::Default, true},
                                       {OrderButton::ByUpdateTime, false},
                                       {OrderButton::ByViews, false}};
  bool search_enabled = true;
  bool message_picture_visible = false;
  std::string message_picture;  // the Picture's name; empty for none
  std::pair<int, int> message_picture_size = {537, 227};
  bool check_enabled = true;
  std::string check_caption;
  bool check_picture_visible = false;
  std::string check_picture;
  bool upgrade_link_visible = false;
  std::string upgrade_link_address;
  std::string announcement_caption;
  Rgb announcement_color;
  std::string web_view_address;
  std::vector<std::string> opened_addresses;  // handed to the browser, oldest first
  int minimized = 0;                          // times the window was minimised
  bool closed = false;
};

class RecordingWindow : public Window {
 public:
  static constexpr int kEvery = 0;  // as `nth` of during(): at every such moment

  RecordingWindow();

  // Runs `action` at the `nth` (from 1) moment of that kind, or at every one with kEvery.
  void during(Moment moment, int nth, std::function<void()> action);
  // The window closes; a wait running now ends early, and every later one at once.
  void close() override;

  const WindowState& state() const { return m_state; }
  WindowState& edit() { return m_state; }  // set up a state without logging it
  std::vector<std::string> log() const;
  // The lines that begin with one of `prefixes`, in order.
  std::vector<std::string> log_of(std::initializer_list<std::string_view> prefixes) const;
  std::vector<std::string> messages() const;
  void clear_log();
  // Adds a line from outside, from any thread (the loopback server notes its requests).
  void note(const std::string& line);

  // Window
  bool results_visible() const override { return m_state.results_visible; }
  void set_results_visible(bool visible) override;
  int row_count() const override { return static_cast<int>(m_state.rows.size()); }
  void delete_all_rows() override;
  int append_row() override;
  std::string cell(int row, int column) const override;
  void set_cell(int row, int column, const std::string& text) override;
  int selected_row() const override;
  void set_status_column_width(int width) override;
  std::string keyword_text() const override { return m_state.keyword; }
  void set_keyword_text(const std::string& text) override;
  bool order_selected(OrderButton button) const override { return m_state.order.at(button); }
  bool search_enabled() const override { return m_state.search_enabled; }
  void set_search_enabled(bool enabled) override;
  void set_message_picture_visible(bool visible) override;
  void set_message_picture(Picture picture) override;
  void set_message_picture_size(int width, int height) override;
  void set_check_enabled(bool enabled) override;
  void set_check_caption(const std::string& caption) override;
  void set_check_picture_visible(bool visible) override;
  void set_check_picture(Picture picture) override;
  void set_upgrade_link_visible(bool visible) override;
  void set_upgrade_link_address(const std::string& address) override;
  void set_announcement_caption(const std::string& caption) override;
  void set_announcement_color(Rgb color) override;
  void start_stats_visit(const std::string& address) override;
  void show_message(const std::string& text) override;
  bool wait_responsive(int milliseconds) override;
  void pump_events_for(int milliseconds) override;
  bool closed() const override { return m_state.closed; }
  bool open_in_browser(const std::string& address) override;
  void minimize() override;
  const std::vector<std::string>& opened_addresses() const { return m_state.opened_addresses; }

 private:
  void record(const std::string& line) { note(line); }
  void arrive_at(Moment moment);

  WindowState m_state;
  mutable std::mutex m_log_mutex;  // note() comes from the server's threads too
  std::vector<std::string> m_log;
  std::vector<std::string> m_messages;
  std::map<Moment, int> m_reached;
  std::map<std::pair<Moment, int>, std::function<void()>> m_actions;
};

const char* picture_name(Picture picture);

}  // namespace orvane::test
