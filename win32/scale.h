#pragma once

#include <array>

#include <windows.h>

#include "behaviour/window_definition.h"

// The window's scale. The program is per-monitor aware: its scale is the screen's at start-up
// and follows the screen the window moves to (WM_DPICHANGED). The window definition is in
// logical pixels, those of a screen at 96 dpi.

namespace orvane::win32 {

inline constexpr int kLogicalDpi = 96;

// Logical pixels at `dpi`.
inline int scaled(int logical, int dpi) { return MulDiv(logical, dpi, kLogicalDpi); }

// The window's rectangle at `dpi`, centred on the primary screen (whose top-left is 0, 0).
RECT centred_window_rect(int dpi);

// The scale the program's window is drawn at, read by any of its windows; the screen's
// start-up scale until set_window_dpi. Call clear_window_dpi before the window goes.
int window_dpi(HWND window);
void set_window_dpi(HWND top_level, int dpi);
void clear_window_dpi(HWND top_level);

// The fonts of the window's controls at one scale: the stored fonts of the definition, the
// system's default GUI font and the tooltip's (both made for the start-up scale by the system,
// so scaled from it).
class WindowFonts {
 public:
  explicit WindowFonts(int dpi);
  ~WindowFonts();
  WindowFonts(const WindowFonts&) = delete;
  WindowFonts& operator=(const WindowFonts&) = delete;

  HFONT for_control(const ControlDefinition& control) const;
  HFONT tip() const { return m_tip; }

 private:
  HFONT m_gui = nullptr;
  HFONT m_tip = nullptr;
  std::array<HFONT, 18> m_stored{};
};

}  // namespace orvane::win32
