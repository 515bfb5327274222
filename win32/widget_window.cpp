// The Window interface on the Win32 window's controls: what the behaviour reads and changes
// while it runs. The controls' creation and the window procedure are in main_window.cpp.

#include "win32/main_window.h"

#include <algorithm>

#include <commctrl.h>

#include "common/browser.h"
#include "common/responsive_wait.h"
#include "win32/controls.h"
#include "win32/message_box.h"
#include "win32/text.h"

namespace orvane::win32 {

// Reads the list's own WS_VISIBLE style bit, so the answer does not depend on whether the parent
// window is shown.
bool MainWindow::results_visible() const {
  return (GetWindowLongPtrW(control(Control::ResultsList), GWL_STYLE) & WS_VISIBLE) != 0;
}

// SW_SHOWNA shows the list without activating it, so the keyboard focus stays where it was.
void MainWindow::set_results_visible(bool visible) {
  ShowWindow(control(Control::ResultsList), visible ? SW_SHOWNA : SW_HIDE);
}

int MainWindow::row_count() const {
  return static_cast<int>(SendMessageW(control(Control::ResultsList), LVM_GETITEMCOUNT, 0, 0));
}

// m_cells mirrors the list's texts row by row, so it must be emptied together with the list for
// cell() to keep matching what is shown.
void MainWindow::delete_all_rows() {
  SendMessageW(control(Control::ResultsList), LVM_DELETEALLITEMS, 0, 0);
  m_cells.clear();
}

// Adds an empty row at the end; the mirror gets an empty row at the index the list reports,
// clamped to its size, and nothing when the insert fails and returns -1.
int MainWindow::append_row() {
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = row_count();
  // pszText takes a non-const pointer, so the empty text lives in a local array.
  wchar_t empty[] = L"";
  item.pszText = empty;
  const int row = static_cast<int>(SendMessageW(control(Control::ResultsList), LVM_INSERTITEMW, 0,
                                                reinterpret_cast<LPARAM>(&item)));
  if (row >= 0)
    m_cells.insert(m_cells.begin() + static_cast<std::ptrdiff_t>(
                                         std::min(static_cast<std::size_t>(row), m_cells.size())),
                   std::vector<std::string>());
  return row;
}

// Answers from the mirror, not the list: a row or column that is out of range or never set gives
// an empty string.
std::string MainWindow::cell(int row, int column) const {
  if (row < 0 || column < 0 || static_cast<std::size_t>(row) >= m_cells.size()) return {};
  const std::vector<std::string>& cells = m_cells[static_cast<std::size_t>(row)];
  return static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)]
                                                         : std::string();
}

void MainWindow::set_cell(int row, int column, const std::string& text) {
  std::wstring wide = to_wide(text);
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = wide.data();
  // The mirror changes only when the list accepted the text and the row exists in it.
  if (!SendMessageW(control(Control::ResultsList), LVM_SETITEMTEXTW, static_cast<WPARAM>(row),
                    reinterpret_cast<LPARAM>(&item)) ||
      row < 0 || column < 0 || static_cast<std::size_t>(row) >= m_cells.size())
    return;
  std::vector<std::string>& cells = m_cells[static_cast<std::size_t>(row)];
  // The row grows as needed, e.g. setting column 3 of a row holding one cell resizes it to 4,
  // leaving columns 1 and 2 empty.
  if (cells.size() <= static_cast<std::size_t>(column))
    cells.resize(static_cast<std::size_t>(column) + 1);
  // Up to the first zero byte, as the list shows it.
  cells[static_cast<std::size_t>(column)] = text.c_str();
}

int MainWindow::selected_row() const {
  // A start index of -1 searches from the first row; the result is -1 when no row is selected.
  return static_cast<int>(SendMessageW(control(Control::ResultsList), LVM_GETNEXTITEM,
                                       static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void MainWindow::set_status_column_width(int width) {
  // The width is stored unscaled, while the list receives it scaled to the window's current DPI.
  m_column_widths[kResultsStatusColumn] = width;
  SendMessageW(control(Control::ResultsList), LVM_SETCOLUMNWIDTH, kResultsStatusColumn,
               MAKELPARAM(scaled(width, m_dpi), 0));
}

std::string MainWindow::keyword_text() const {
  HWND box = control(Control::KeywordBox);
  // One extra unit leaves room for the terminator GetWindowTextW writes; the resize then keeps
  // only the units actually copied.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(box)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(box, text.data(), static_cast<int>(text.size()))));
  return from_wide(text);
}

void MainWindow::set_keyword_text(const std::string& text) {
  SetWindowTextW(control(Control::KeywordBox), to_wide(text).c_str());
}

bool MainWindow::order_selected(OrderButton button) const {
  // Any button other than the two named below reads the default radio button.
  Control id = Control::OrderDefault;
  if (button == OrderButton::ByUpdateTime) id = Control::OrderByTime;
  if (button == OrderButton::ByViews) id = Control::OrderByViews;
  // Only BST_CHECKED counts, so an indeterminate state reads as false.
  return SendMessageW(control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool MainWindow::search_enabled() const {
  return IsWindowEnabled(control(Control::SearchButton)) != FALSE;
}

void MainWindow::set_search_enabled(bool enabled) {
  EnableWindow(control(Control::SearchButton), enabled);
}

void MainWindow::set_message_picture_visible(bool visible) {
  ShowWindow(control(Control::MessagePicture), visible ? SW_SHOWNA : SW_HIDE);
}

void MainWindow::set_message_picture(orvane::Picture picture) {
  m_message_picture = picture;
  show_box_picture(Control::MessagePicture, picture);
}

void MainWindow::set_message_picture_size(int width, int height) {
  // The size is kept unscaled; the control gets it scaled to the DPI, and the flags leave its
  // position, z-order and activation unchanged.
  m_message_size = {width, height};
  SetWindowPos(control(Control::MessagePicture), nullptr, 0, 0, scaled(width, m_dpi),
               scaled(height, m_dpi), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::set_check_enabled(bool enabled) {
  EnableWindow(control(Control::CheckButton), enabled);
}

void MainWindow::set_check_caption(const std::string& caption) {
  SetWindowTextW(control(Control::CheckButton), to_wide(caption).c_str());
  // UpdateWindow repaints at once, so the new caption shows before the message loop next runs, and
  // only then is it announced.
  UpdateWindow(control(Control::CheckButton));
  m_accessibility.announce(control(Control::CheckButton));
}

void MainWindow::set_check_picture_visible(bool visible) {
  ShowWindow(control(Control::CheckPicture), visible ? SW_SHOWNA : SW_HIDE);
}

void MainWindow::set_check_picture(orvane::Picture picture) {
  m_check_picture = picture;
  show_box_picture(Control::CheckPicture, picture);
}

// Serves both picture boxes: sets the image, then gives the accessibility layer the control's
// definition and picture to describe it.
void MainWindow::show_box_picture(Control box, orvane::Picture picture) {
  set_box_picture(control(box), box_picture(picture));
  m_accessibility.describe_picture(control(box), control_definition(box), picture);
}

void MainWindow::set_upgrade_link_visible(bool visible) {
  ShowWindow(control(Control::UpgradeLink), visible ? SW_SHOWNA : SW_HIDE);
}

void MainWindow::set_upgrade_link_address(const std::string& address) {
  set_link_address(control(Control::UpgradeLink), address);
  m_accessibility.describe_link(control(Control::UpgradeLink), address);
}

void MainWindow::set_announcement_caption(const std::string& caption) {
  SetWindowTextW(control(Control::Announcement), to_wide(caption).c_str());
  // Repainted at once, as with the check caption, so the text shows before the message loop next
  // runs.
  UpdateWindow(control(Control::Announcement));
}

void MainWindow::set_announcement_color(Rgb color) {
  set_label_color(control(Control::Announcement), colorref(color));
}

// The visit runs on a worker thread held by m_visits, so this returns without waiting for the
// page.
void MainWindow::start_stats_visit(const std::string& address) { m_visits.start(address); }

void MainWindow::show_message(const std::string& text) { win32::show_message(text); }

bool MainWindow::wait_responsive(int milliseconds) {
  return orvane::wait_responsive(milliseconds, 0);
}

void MainWindow::pump_events_for(int milliseconds) { orvane::pump_events_for(milliseconds); }

bool MainWindow::open_in_browser(const std::string& address) {
  return orvane::open_in_browser(address);
}

void MainWindow::minimize() {
  // SW_MINIMIZE would also show a hidden window, so a hidden one is left alone.
  if (IsWindowVisible(m_window)) ShowWindow(m_window, SW_MINIMIZE);
}

void MainWindow::close() {
  // Posted: the window goes when the request is dispatched, not inside the click.
  PostMessageW(m_window, WM_CLOSE, 0, 0);
}

}  // namespace orvane::win32
