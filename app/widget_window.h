/*
 * Declares WidgetWindow, the Qt implementation of the behaviour's Window interface. Its only state
 * is a reference to the MainWindow whose widgets it reads and writes. The behaviour reaches it
 * through Window alone, so each member is an override.
 */
#pragma once

#include <string>

#include "behaviour/window.h"

namespace orvane {

// A forward declaration is enough: only a reference is held here, and the full type is needed only
// in the .cpp.
class MainWindow;

// The Qt window as the behaviour sees it: each run-time property of the window, read or
// written on its widget, texts turned between GBK and Qt's on the way.
class WidgetWindow final : public Window {
 public:
  // Binds to the given window without copying it, so the MainWindow must outlive this object.
  // explicit stops a MainWindow from turning into a Window unnoticed.
  explicit WidgetWindow(MainWindow& window) : m_window(window) {}

  bool results_visible() const override;
  void set_results_visible(bool visible) override;
  int row_count() const override;
  void delete_all_rows() override;
  int append_row() override;
  std::string cell(int row, int column) const override;
  void set_cell(int row, int column, const std::string& text) override;
  int selected_row() const override;
  void set_status_column_width(int width) override;

  std::string keyword_text() const override;
  void set_keyword_text(const std::string& text) override;
  bool order_selected(OrderButton button) const override;
  bool search_enabled() const override;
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
  bool closed() const override;

  bool open_in_browser(const std::string& address) override;
  void minimize() override;
  void close() override;

 private:
  // Non-owning and never reseated: the object serves one window for its whole life.
  MainWindow& m_window;
};

}  // namespace orvane
