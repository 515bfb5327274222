#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

#include "behaviour/program.h"
#include "behaviour/window.h"
#include "behaviour/window_definition.h"
#include "win32/accessibility.h"
#include "win32/controls.h"
#include "win32/desktop.h"
#include "win32/assets.h"
#include "win32/scale.h"
#include "win32/stats_visit.h"

namespace orvane::win32 {

inline constexpr wchar_t kMainWindowClass[] = L"OrvaneMainWindow";

inline COLORREF colorref(Rgb color) { return RGB(color.red, color.green, color.blue); }

// The program's one window on Win32: a borderless popup holding a child window for every
// control of the window definition but the hidden web view (main_window.cpp: their creation,
// the window procedure), and the Window interface the behaviour works through
// (widget_window.cpp). Each control's events run what the definition wires to them.
class MainWindow final : public Window {
 public:
  explicit MainWindow(Endpoints endpoints);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Runs the created handler, then shows the window unless it closed meanwhile.
  void start();
  bool is_closed() const { return m_closed; }
  bool created() const { return m_window != nullptr; }
  // Waits a little for the page visits; false when one is still running.
  bool finish_visits();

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
  void set_message_picture(orvane::Picture picture) override;
  void set_message_picture_size(int width, int height) override;
  void set_check_enabled(bool enabled) override;
  void set_check_caption(const std::string& caption) override;
  void set_check_picture_visible(bool visible) override;
  void set_check_picture(orvane::Picture picture) override;
  void set_upgrade_link_visible(bool visible) override;
  void set_upgrade_link_address(const std::string& address) override;
  void set_announcement_caption(const std::string& caption) override;
  void set_announcement_color(Rgb color) override;
  void start_stats_visit(const std::string& address) override;
  void show_message(const std::string& text) override;
  bool wait_responsive(int milliseconds) override;
  void pump_events_for(int milliseconds) override;
  bool closed() const override { return m_closed; }
  bool open_in_browser(const std::string& address) override;
  void minimize() override;
  void close() override;

 private:
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK keyword_proc(HWND box, UINT message, WPARAM wparam, LPARAM lparam,
                                       UINT_PTR id, DWORD_PTR data);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  void create_window();
  void create_controls();
  struct Setup;
  void prepare_setup(const ControlDefinition& def, HFONT font, Setup& setup) const;
  HWND create_control(const ControlDefinition& def, int index);
  void set_up_results_list(HWND list, const ControlDefinition& def);
  void on_command(int id, int code);
  void on_activate(WPARAM wparam);
  LRESULT control_colors(HDC dc, bool keyword_box) const;
  void register_tip(HWND button, const std::wstring& text);
  void paint();
  HWND control(Control id) const { return m_controls[static_cast<std::size_t>(id)]; }

  // The scale (main_window_scale.cpp): everything of the window at m_dpi.
  void on_dpi_changed(int dpi, const RECT& suggested);
  void follow_monitor_scale();
  RECT control_rect(const ControlDefinition& def) const;
  PictureButtonSetup button_pictures(const ControlDefinition& def) const;
  std::shared_ptr<const win32::DecodedPicture> box_picture(orvane::Picture picture) const;
  void show_box_picture(Control box, orvane::Picture picture);

  Program m_program;
  HWND m_window = nullptr;
  std::array<HWND, 18> m_controls{};
  HWND m_tip = nullptr;
  HWND m_keyword_label = nullptr;  // names the keyword box for screen readers; never shown
  HWND m_focus = nullptr;          // the control with the focus when the window was last left
  HBRUSH m_keyword_brush = nullptr;
  int m_dpi = kLogicalDpi;
  std::unique_ptr<WindowFonts> m_fonts;
  // What the behaviour set, in logical pixels, to be shown again at another scale.
  std::optional<orvane::Picture> m_message_picture;
  std::optional<orvane::Picture> m_check_picture;
  SIZE m_message_size{};
  std::array<int, 7> m_column_widths{};
  std::shared_ptr<const win32::DecodedPicture> m_background;
  StatsVisits m_visits;
  Accessibility m_accessibility;
  // The clipboard and the save dialog of the list's commands.
  std::unique_ptr<WindowsDesktop> m_desktop;
  // Every row's cells as the behaviour set them. The list holds their UTF-16 form only, from
  // which a byte pair GBK cannot map would come back as "?" and lose the share id.
  std::vector<std::vector<std::string>> m_cells;
  bool m_closed = false;
};

}  // namespace orvane::win32
