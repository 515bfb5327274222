#pragma once

#include <string>

// What the program's behaviour reads and changes in its window while it runs, and the desktop
// services it asks of the front end (the browser, minimising and closing): the whole list a
// front end must offer beside the clipboard and save dialog of desktop.h. Everything else
// (creating the controls from the window definition, drawing, accessibility, scaling) is the
// front end's own business.
//
// Texts are GBK byte strings, as the core holds them. Rows and columns count from 0.
// Every call comes from the window's thread; a write shows at once.

namespace orvane {

// The pictures the behaviour shows; each front end knows where its files are.
enum class Picture {
  ConnectionProblem,  // 500 x 150
  NothingFound,       // 500 x 150
  Loading,            // animation, 146 x 95
  Checking,           // animation, 24 x 24
};

// The three radio buttons of the result order.
enum class OrderButton { Default, ByUpdateTime, ByViews };

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
  bool operator==(const Rgb&) const = default;
};

class Window {
 public:
  virtual ~Window() = default;

  // 超级列表框_内容, the results list.
  virtual bool results_visible() const = 0;
  virtual void set_results_visible(bool visible) = 0;
  virtual int row_count() const = 0;
  virtual void delete_all_rows() = 0;
  virtual int append_row() = 0;  // the new, empty row's index
  virtual std::string cell(int row, int column) const = 0;
  virtual void set_cell(int row, int column, const std::string& text) = 0;
  virtual int selected_row() const = 0;  // the first selected row; -1 for none
  virtual void set_status_column_width(int width) = 0;

  // 关键字搜索框, the keyword box.
  virtual std::string keyword_text() const = 0;
  virtual void set_keyword_text(const std::string& text) = 0;

  // 单选框_默认智能, 单选框_更新时间, 单选框_浏览人气 (read only).
  virtual bool order_selected(OrderButton button) const = 0;

  // 图形按钮_搜索, the search button.
  virtual bool search_enabled() const = 0;
  virtual void set_search_enabled(bool enabled) = 0;

  // 图片框, the message picture box.
  virtual void set_message_picture_visible(bool visible) = 0;
  virtual void set_message_picture(Picture picture) = 0;
  virtual void set_message_picture_size(int width, int height) = 0;

  // 按钮_检查分享状态, the check-shares button.
  virtual void set_check_enabled(bool enabled) = 0;
  virtual void set_check_caption(const std::string& caption) = 0;

  // 图片框_检查分享, the checking picture box.
  virtual void set_check_picture_visible(bool visible) = 0;
  virtual void set_check_picture(Picture picture) = 0;

  // 超级链接框_马上升级, the upgrade link.
  virtual void set_upgrade_link_visible(bool visible) = 0;
  virtual void set_upgrade_link_address(const std::string& address) = 0;

  // 标签_公告, the announcement.
  virtual void set_announcement_caption(const std::string& caption) = 0;
  virtual void set_announcement_color(Rgb color) = 0;

  // 超文本浏览框1, the hidden web view: starts loading the address; nothing reads the page.
  virtual void start_stats_visit(const std::string& address) = 0;

  // A message box with no owner, modal for the whole program, OK only, no icon, titled with
  // the window definition's message title. Returns once it is closed; window events are
  // handled meanwhile.
  virtual void show_message(const std::string& text) = 0;

  // Waits `milliseconds` while window events are handled, so other handlers may run nested
  // inside the caller. False when the wait was cut short because the window closed.
  virtual bool wait_responsive(int milliseconds) = 0;
  // Busy pause of `milliseconds` that keeps handling events; <= 0 returns at once.
  virtual void pump_events_for(int milliseconds) = 0;
  // True once the window has closed: a handler checks it after every wait and stops.
  virtual bool closed() const = 0;

  // Hands `address` (http or https, ASCII) to the user's default browser. True when the
  // system took it.
  virtual bool open_in_browser(const std::string& address) = 0;
  // Minimises the window while it is shown.
  virtual void minimize() = 0;
  // Closes the window once the current event is done: never inside the handler that asked.
  virtual void close() = 0;
};

}  // namespace orvane
