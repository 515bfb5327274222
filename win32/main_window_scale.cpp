// The window at another scale: when it moves to a screen of another scale, Windows sends
// WM_DPICHANGED with the scale and the rectangle it suggests, and the window lays itself out
// again from the definition, as it would have at start-up on that screen. Rows, selection,
// texts and a running check live in the controls and are left as they are.

#include "win32/main_window.h"

#include <commctrl.h>

namespace orvane::win32 {

RECT MainWindow::control_rect(const ControlDefinition& def) const {
  // The message picture's size is the behaviour's to set.
  const bool message = def.id == Control::MessagePicture;
  const int width = message ? m_message_size.cx : def.width;
  const int height = message ? m_message_size.cy : def.height;
  return {scaled(def.left, m_dpi), scaled(def.top, m_dpi), scaled(def.left + width, m_dpi),
          scaled(def.top + height, m_dpi)};
}

PictureButtonSetup MainWindow::button_pictures(const ControlDefinition& def) const {
  const ButtonPictures& files = def.pictures;
  const auto picture = [this](std::string_view file) {
    return file.empty() ? nullptr : load_picture(file, m_dpi);
  };
  auto hover = picture(files.hover);
  // A state that shows the hover picture shares its bitmaps.
  auto pressed = files.pressed == files.hover ? hover : picture(files.pressed);
  return {picture(files.normal), std::move(hover), std::move(pressed)};
}

std::shared_ptr<const DecodedPicture> MainWindow::box_picture(orvane::Picture picture) const {
  return load_picture(picture_file(picture), m_dpi);
}

void MainWindow::follow_monitor_scale() {
  // The system's scale is the primary screen's when the user logged on; changed since, the
  // screen the window is on has another (Windows 10 1607 on; missing from MinGW's headers).
  using DpiForWindow = UINT(WINAPI*)(HWND);
  const auto dpi_for_window = reinterpret_cast<DpiForWindow>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  const int dpi = dpi_for_window != nullptr ? static_cast<int>(dpi_for_window(m_window)) : 0;
  if (dpi > 0 && dpi != m_dpi) on_dpi_changed(dpi, centred_window_rect(dpi));
}

void MainWindow::on_dpi_changed(int dpi, const RECT& suggested) {
  if (dpi <= 0) return;
  const int old_dpi = m_dpi;
  m_dpi = dpi;
  set_window_dpi(m_window, dpi);
  // The new fonts are in the controls before the old ones go.
  auto fonts = std::make_unique<WindowFonts>(dpi);
  m_background = load_picture(main_window_definition().background_picture, dpi);
  SetWindowPos(m_window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);

  HWND list = control(Control::ResultsList);
  // A column the user has dragged keeps its width on the screen; the others their logical one.
  for (std::size_t column = 0; column < m_column_widths.size(); ++column) {
    const int shown = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0));
    if (shown != scaled(m_column_widths[column], old_dpi))
      m_column_widths[column] = MulDiv(shown, kLogicalDpi, old_dpi);
  }
  for (const ControlDefinition& def : window_controls()) {
    HWND window = control(def.id);
    if (window == nullptr) continue;
    const RECT place = control_rect(def);
    SetWindowPos(window, nullptr, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(fonts->for_control(def)), TRUE);
    if (def.kind == ControlKind::PictureButton) set_button_pictures(window, button_pictures(def));
  }
  for (std::size_t column = 0; column < m_column_widths.size(); ++column)
    SendMessageW(list, LVM_SETCOLUMNWIDTH, column,
                 MAKELPARAM(scaled(m_column_widths[column], dpi), 0));
  if (m_message_picture)
    set_box_picture(control(Control::MessagePicture), box_picture(*m_message_picture));
  if (m_check_picture)
    set_box_picture(control(Control::CheckPicture), box_picture(*m_check_picture));
  if (m_tip != nullptr)
    SendMessageW(m_tip, WM_SETFONT, reinterpret_cast<WPARAM>(fonts->tip()), TRUE);
  m_fonts = std::move(fonts);
  RedrawWindow(m_window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

}  // namespace orvane::win32
