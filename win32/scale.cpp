/*
 * Turns logical sizes into pixels at a given scale and keeps that scale as a property of the
 * top-level window, which window_dpi finds from any child through its root. WindowFonts builds
 * each font once per scale and deletes them all when it goes.
 */
#include "win32/scale.h"

#include <string>

#include "win32/assets.h"
#include "win32/text.h"

namespace orvane::win32 {

namespace {

// The dpi is kept as the property's handle value, so a missing property reads as zero.
constexpr wchar_t kDpiProperty[] = L"OrvaneDpi";

// A system font made for the start-up scale, at `dpi`.
HFONT rescaled(LOGFONTW font, int dpi) {
  // The font already fits screen_dpi(), so it is rescaled from it: a height of -12 at 96 becomes
  // -18 at 144.
  font.lfHeight = MulDiv(font.lfHeight, dpi, screen_dpi());
  font.lfWidth = MulDiv(font.lfWidth, dpi, screen_dpi());
  return CreateFontIndirectW(&font);
}

HFONT make_stored_font(const FontDefinition& stored, int dpi) {
  LOGFONTW font{};
  font.lfHeight = -scaled(stored.height, dpi);  // character height, not cell height
  font.lfWeight = stored.weight;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = PROOF_QUALITY;
  const std::wstring face = to_wide(stored.face);
  lstrcpynW(font.lfFaceName, face.c_str(), LF_FACESIZE);
  return CreateFontIndirectW(&font);
}

}  // namespace

RECT centred_window_rect(int dpi) {
  const WindowDefinition& def = main_window_definition();
  const int width = scaled(def.width, dpi);
  const int height = scaled(def.height, dpi);
  // If the screen is smaller than the window, left or top comes out negative.
  const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  return {left, top, left + width, top + height};
}

int window_dpi(HWND window) {
  HWND top = window != nullptr ? GetAncestor(window, GA_ROOT) : nullptr;
  const auto dpi = top != nullptr ? reinterpret_cast<INT_PTR>(GetPropW(top, kDpiProperty)) : 0;
  // Without a window, or with no property on its root, this falls back to screen_dpi().
  return dpi > 0 ? static_cast<int>(dpi) : screen_dpi();
}

void set_window_dpi(HWND top_level, int dpi) {
  SetPropW(top_level, kDpiProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(dpi)));
}

void clear_window_dpi(HWND top_level) { RemovePropW(top_level, kDpiProperty); }

WindowFonts::WindowFonts(int dpi) {
  LOGFONTW gui{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
  m_gui = rescaled(gui, dpi);
  // What a tooltip window takes when given no font.
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    m_tip = rescaled(metrics.lfStatusFont, dpi);
  // Only controls with a stored font get one here, indexed by id; for_control gives the others the
  // GUI font.
  for (const ControlDefinition& control : window_controls())
    if (control.font)
      m_stored[static_cast<std::size_t>(control.id)] = make_stored_font(*control.font, dpi);
}

WindowFonts::~WindowFonts() {
  for (HFONT font : m_stored)
    if (font != nullptr) DeleteObject(font);
  for (HFONT font : {m_gui, m_tip})
    if (font != nullptr) DeleteObject(font);
}

HFONT WindowFonts::for_control(const ControlDefinition& control) const {
  HFONT stored = m_stored[static_cast<std::size_t>(control.id)];
  return stored != nullptr ? stored : m_gui;
}

}  // namespace orvane::win32
