#pragma once

#include <memory>
#include <string>

#include <windows.h>

#include "win32/assets.h"

// The program's own small controls: labels, hyperlinks, picture buttons and picture boxes.
// Each is a child window whose text is its caption. A picture button tells its parent of a
// click with WM_COMMAND/BN_CLICKED and of every mouse move with kPictureButtonMouseMove.
// Each class takes its Setup as the creation parameter (lpParam of CreateWindowExW) and
// keeps a copy. Labels and links take their font by WM_SETFONT too; the pictures are drawn
// at the scale of the window they are in (window_dpi).

namespace orvane::win32 {

inline constexpr UINT kPictureButtonMouseMove = WM_APP + 1;  // wParam: the button's id
// Asked of a picture box (from any process): the frame its animation shows while it plays,
// -1 while none plays (no animation, or the box is hidden).
inline constexpr UINT kPictureBoxFrame = WM_APP + 2;

inline constexpr wchar_t kLabelClass[] = L"OrvaneLabel";
inline constexpr wchar_t kLinkClass[] = L"OrvaneLink";
inline constexpr wchar_t kPictureButtonClass[] = L"OrvanePictureButton";
inline constexpr wchar_t kPictureBoxClass[] = L"OrvanePictureBox";

void register_control_classes(HINSTANCE instance);

// Labels: button-face ground, caption left on one line, vertically centred.
struct LabelSetup {
  COLORREF text = RGB(0, 0, 0);
  HFONT font = nullptr;
};
void set_label_color(HWND label, COLORREF text);

struct LinkSetup {
  COLORREF normal = 0;
  COLORREF hover = 0;
  COLORREF visited = 0;
  HFONT font = nullptr;
  std::string address;  // GBK; empty: none
};
void set_link_address(HWND link, const std::string& address);

// Pictures by state; a state without one shows the normal picture.
struct PictureButtonSetup {
  std::shared_ptr<const DecodedPicture> normal;
  std::shared_ptr<const DecodedPicture> hover;
  std::shared_ptr<const DecodedPicture> pressed;
};
void set_button_pictures(HWND button, const PictureButtonSetup& pictures);

struct PictureBoxSetup {
  bool centred = false;  // else at its natural size at the top-left corner
};
void set_box_picture(HWND box, std::shared_ptr<const DecodedPicture> picture);

}  // namespace orvane::win32
