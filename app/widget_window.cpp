/*
 * Implements the Window interface on MainWindow's widgets. Each call fetches the matching control
 * from the main window and reads or sets one property on it. Free-standing texts become QString
 * through qt_text and come back through gbk_from_qt, while list cells go to ResultsList still as
 * GBK. Messages, waits and the browser are handed to orvane's free functions of the same names.
 */
#include "app/widget_window.h"
#include "app/text.h"

#include <QColor>
#include <QRadioButton>
#include <QString>
#include <QTimer>

#include "app/caption_label.h"
#include "app/hyperlink.h"
#include "app/keyword_edit.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "app/picture_box.h"
#include "app/picture_button.h"
#include "app/results_list.h"
#include "app/stats_visit.h"
#include "app/wrap_button.h"
#include "behaviour/window_definition.h"
#include "common/browser.h"
#include "common/responsive_wait.h"

namespace orvane {

// isHidden reports the list's own flag, so the answer holds even before the main window itself is
// shown.
bool WidgetWindow::results_visible() const { return !m_window.results_list()->isHidden(); }

void WidgetWindow::set_results_visible(bool visible) {
  m_window.results_list()->setVisible(visible);
}

int WidgetWindow::row_count() const { return m_window.results_list()->row_count(); }

void WidgetWindow::delete_all_rows() { m_window.results_list()->delete_all_rows(); }

int WidgetWindow::append_row() { return m_window.results_list()->append_row(); }

std::string WidgetWindow::cell(int row, int column) const {
  return m_window.results_list()->cell(row, column);
}

// The GBK text is passed unconverted; ResultsList stores and shows it itself.
void WidgetWindow::set_cell(int row, int column, const std::string& text) {
  m_window.results_list()->set_cell(row, column, text);
}

int WidgetWindow::selected_row() const { return m_window.results_list()->first_selected_row(); }

void WidgetWindow::set_status_column_width(int width) {
  m_window.results_list()->setColumnWidth(kResultsStatusColumn, width);
}

std::string WidgetWindow::keyword_text() const {
  return gbk_from_qt(m_window.keyword_box()->text());
}

void WidgetWindow::set_keyword_text(const std::string& text) {
  // Emptied as a user's edit is, so that undo still brings the text back.
  if (text.empty()) {
    m_window.keyword_box()->clear();
  } else {
    m_window.keyword_box()->setText(qt_text(text));
  }
}

bool WidgetWindow::order_selected(OrderButton button) const {
  switch (button) {
    case OrderButton::Default:
      return m_window.order_default()->isChecked();
    case OrderButton::ByUpdateTime:
      return m_window.order_by_time()->isChecked();
    case OrderButton::ByViews:
      return m_window.order_by_views()->isChecked();
  }
  // Reached only for a value outside OrderButton, since the switch returns for all three.
  return false;
}

bool WidgetWindow::search_enabled() const { return m_window.search_button()->isEnabled(); }

void WidgetWindow::set_search_enabled(bool enabled) {
  m_window.search_button()->setEnabled(enabled);
}

void WidgetWindow::set_message_picture_visible(bool visible) {
  m_window.message_picture()->setVisible(visible);
}

void WidgetWindow::set_message_picture(Picture picture) {
  // picture_file gives a string_view that need not end in a null, so it is copied into a
  // std::string for c_str. That temporary lives until the call returns.
  m_window.message_picture()->set_picture_asset(std::string(picture_file(picture)).c_str());
}

void WidgetWindow::set_message_picture_size(int width, int height) {
  // Only the size changes; the box keeps its position.
  m_window.message_picture()->resize(width, height);
}

void WidgetWindow::set_check_enabled(bool enabled) { m_window.check_button()->setEnabled(enabled); }

void WidgetWindow::set_check_caption(const std::string& caption) {
  m_window.check_button()->setText(qt_text(caption));
}

void WidgetWindow::set_check_picture_visible(bool visible) {
  m_window.check_picture()->setVisible(visible);
}

void WidgetWindow::set_check_picture(Picture picture) {
  m_window.check_picture()->set_picture_asset(std::string(picture_file(picture)).c_str());
}

void WidgetWindow::set_upgrade_link_visible(bool visible) {
  m_window.upgrade_link()->setVisible(visible);
}

void WidgetWindow::set_upgrade_link_address(const std::string& address) {
  m_window.upgrade_link()->set_address(qt_text(address));
}

void WidgetWindow::set_announcement_caption(const std::string& caption) {
  m_window.announcement()->setText(qt_text(caption));
}

void WidgetWindow::set_announcement_color(Rgb color) {
  // The channels are passed unchanged, so they must lie in 0–255 for QColor.
  m_window.announcement()->set_text_color(QColor(color.red, color.green, color.blue));
}

void WidgetWindow::start_stats_visit(const std::string& address) {
  m_window.web_view()->start(qt_text(address));
}

// Qualified with orvane:: so that it reaches the free function rather than calling this member
// again; the same holds below.
void WidgetWindow::show_message(const std::string& text) { orvane::show_message(text); }

bool WidgetWindow::wait_responsive(int milliseconds) {
  return orvane::wait_responsive(milliseconds, 0);
}

void WidgetWindow::pump_events_for(int milliseconds) { orvane::pump_events_for(milliseconds); }

bool WidgetWindow::closed() const { return m_window.is_closed(); }

bool WidgetWindow::open_in_browser(const std::string& address) {
  return orvane::open_in_browser(address);
}

void WidgetWindow::minimize() {
  // Does nothing while the window is hidden, as the interface requires.
  if (m_window.isVisible()) m_window.showMinimized();
}

void WidgetWindow::close() {
  // Posted, not done inside the click's handler.
  QTimer::singleShot(0, &m_window, &QWidget::close);
}

}  // namespace orvane
