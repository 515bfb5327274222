/*
 * Window procedures for the program's four small control classes: labels, hyperlinks, picture
 * buttons and picture boxes. Each window keeps its state on the heap in GWLP_USERDATA.
 * attach_state builds that state from the Setup passed at creation and frees it at WM_NCDESTROY,
 * and the public setters reach the same state through state_of and then repaint. Picture buttons
 * follow hover and press themselves and report a click to the parent as BN_CLICKED. Picture boxes
 * run one frame timer, only for pictures of several frames, stopped while the box is hidden or its
 * top window is minimised.
 */
#include "win32/controls.h"

#include <algorithm>
#include <utility>

#include "behaviour/window_definition.h"
#include "win32/browser.h"
#include "win32/scale.h"
#include "win32/text.h"

namespace orvane::win32 {

namespace {

template <typename State>
State* state_of(HWND window) {
  // Null before WM_NCCREATE has stored the state and after WM_NCDESTROY has cleared it, so callers
  // check the result before using it.
  return reinterpret_cast<State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Makes the state from a copy of the creation parameter (a Setup) at WM_NCCREATE and frees
// it at WM_NCDESTROY.
template <typename State, typename Setup>
State* attach_state(HWND window, UINT message, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    const auto* setup = static_cast<const Setup*>(create->lpCreateParams);
    auto* state = new State{};
    // Only the Setup base is assigned, so the State's own fields keep their defaults; a null
    // creation parameter leaves the whole state at its defaults.
    if (setup != nullptr) static_cast<Setup&>(*state) = *setup;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
    return state;
  }
  State* state = state_of<State>(window);
  if (message == WM_NCDESTROY) {
    // Cleared before the delete, so any later message finds null instead of freed memory.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    delete state;
    return nullptr;
  }
  return state;
}

std::wstring window_text(HWND window) {
  // One more than the reported length for the terminator; the string is then cut to the count
  // GetWindowTextW actually copied, since the reported length can be larger.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

void fill_face(HDC dc, const RECT& area) { FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE)); }

void draw_caption(HDC dc, const RECT& area, const std::wstring& text, HFONT font, COLORREF color,
                  UINT format) {
  // Without a font from WM_SETFONT the stock GUI font is used; the previous object is selected
  // back at the end so the DC is returned unchanged.
  HGDIOBJ previous = SelectObject(dc, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, color);
  RECT box = area;
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box,
            format | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  SelectObject(dc, previous);
}

// A caption changed through WM_SETTEXT shows at once.
LRESULT set_text_and_redraw(HWND window, WPARAM wparam, LPARAM lparam) {
  const LRESULT result = DefWindowProcW(window, WM_SETTEXT, wparam, lparam);
  InvalidateRect(window, nullptr, TRUE);
  return result;
}

// WM_SETFONT as standard controls take it: the font for the caption, drawn with it at once
// when lParam says so.
void set_font(HWND window, HFONT& kept, WPARAM wparam, LPARAM lparam) {
  kept = reinterpret_cast<HFONT>(wparam);
  // The low word of lParam is WM_SETFONT's redraw flag.
  if (LOWORD(lparam) != 0) InvalidateRect(window, nullptr, TRUE);
}

// ---- label

LRESULT CALLBACK label_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // A label has no fields beyond its Setup, so the Setup type itself is the state, and it may be
  // null outside the window's lifetime.
  LabelSetup* state = attach_state<LabelSetup, LabelSetup>(window, message, lparam);
  switch (message) {
    case WM_NCHITTEST:
      return HTTRANSPARENT;  // a press moves the window
    case WM_SETTEXT:
      return set_text_and_redraw(window, wparam, lparam);
    case WM_SETFONT:
      if (state != nullptr) set_font(window, state->font, wparam, lparam);
      return 0;
    case WM_GETFONT:
      return state != nullptr ? reinterpret_cast<LRESULT>(state->font) : 0;
    case WM_ERASEBKGND:
      // Nonzero claims the erase as done; the paint fills the whole client area with the face
      // colour anyway, so a separate erase would only flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT area;
      GetClientRect(window, &area);
      fill_face(dc, area);
      if (state != nullptr)
        draw_caption(dc, area, window_text(window), state->font, state->text, DT_LEFT);
      EndPaint(window, &paint);
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

// ---- hyperlink

struct LinkState : LinkSetup {
  bool hovering = false;
  bool opened = false;  // the last press opened the address
};

LRESULT CALLBACK link_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  LinkState* state = attach_state<LinkState, LinkSetup>(window, message, lparam);
  // Messages before WM_NCCREATE or after WM_NCDESTROY get only the default handling.
  if (state == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  switch (message) {
    case WM_SETTEXT:
      return set_text_and_redraw(window, wparam, lparam);
    case WM_SETFONT:
      set_font(window, state->font, wparam, lparam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(state->font);
    case WM_SETCURSOR:
      SetCursor(LoadCursorW(nullptr, IDC_HAND));
      return TRUE;
    case WM_MOUSEMOVE:
      // A leave notice is requested once per entry; WM_MOUSELEAVE clears hovering, so the next
      // move requests it again and redraws in the hover colour.
      if (!state->hovering) {
        state->hovering = true;
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
        TrackMouseEvent(&track);
        InvalidateRect(window, nullptr, TRUE);
      }
      return 0;
    case WM_MOUSELEAVE:
      state->hovering = false;
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN: {
      // Opened on the press; a copy, since the open may let other handlers run.
      const std::string address = state->address;
      const bool opened = open_in_browser_with_fallback(address);
      // The window may have been destroyed while the browser was being opened, freeing its state,
      // so the state is looked up again instead of reusing the old pointer.
      if (LinkState* still = state_of<LinkState>(window)) {
        still->opened = opened;
        InvalidateRect(window, nullptr, TRUE);
      }
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT area;
      GetClientRect(window, &area);
      fill_face(dc, area);
      std::wstring caption = window_text(window);
      // A link without a caption shows its own address.
      if (caption.empty()) caption = to_wide(state->address);
      // Hover wins over visited and visited over normal: a link that has been opened and is
      // hovered again shows the hover colour.
      const COLORREF color = state->hovering ? state->hover
                             : state->opened ? state->visited
                                             : state->normal;
      draw_caption(dc, area, caption, state->font, color, DT_CENTER);
      EndPaint(window, &paint);
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

// ---- picture button

enum class Look { Normal, Hover, Pressed };

// look is what the button draws; tracking is true while a leave notice has been requested and not
// yet delivered.
struct PictureButtonState : PictureButtonSetup {
  Look look = Look::Normal;
  bool tracking = false;
};

void set_look(HWND window, PictureButtonState& state, Look look) {
  // Repaints only on a real change, because WM_MOUSEMOVE calls this on every move.
  if (state.look == look) return;
  state.look = look;
  // No erase: the paint covers the whole area with black before drawing the picture.
  InvalidateRect(window, nullptr, FALSE);
}

bool pointer_inside(HWND window, LPARAM lparam) {
  RECT area;
  GetClientRect(window, &area);
  // The coordinates are sign-extended: under capture the pointer can be left of or above the
  // button, and LOWORD alone would turn -5 into 65531.
  const POINT at{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  return PtInRect(&area, at) != FALSE;
}

// The picture of the button's look, a state without one showing the normal picture.
void paint_button(HWND window, HDC dc, const PictureButtonState& state) {
  RECT area;
  GetClientRect(window, &area);
  // Black shows wherever the picture, drawn at its device size from the top-left corner, does not
  // cover the client area.
  FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  const DecodedPicture* picture = state.normal.get();
  if (state.look == Look::Hover && state.hover) picture = state.hover.get();
  if (state.look == Look::Pressed && state.pressed) picture = state.pressed.get();
  if (picture != nullptr && !picture->frames.empty()) {
    const int dpi = window_dpi(window);
    draw_bitmap(dc, picture->frames.front().bitmap, picture->width, picture->height, 0, 0,
                picture->device_width(dpi), picture->device_height(dpi));
  }
}

// Tells the parent of a click as a standard button does.
void raise_click(HWND button) {
  SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
}

LRESULT CALLBACK picture_button_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  PictureButtonState* state =
      attach_state<PictureButtonState, PictureButtonSetup>(window, message, lparam);
  if (state == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  switch (message) {
    case WM_MOUSEMOVE: {
      const bool inside = pointer_inside(window, lparam);
      // Pressed only while the left button is held over the button. Dragged outside, it shows
      // normal; dragged back in, it shows pressed again.
      const bool held = (wparam & MK_LBUTTON) != 0;
      if (inside && !state->tracking) {
        state->tracking = true;
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
        TrackMouseEvent(&track);
      }
      set_look(window, *state, !inside ? Look::Normal : held ? Look::Pressed : Look::Hover);
      // The parent hears of every move, including moves during a press; it uses them to register
      // the button's tooltip.
      SendMessageW(GetParent(window), kPictureButtonMouseMove,
                   static_cast<WPARAM>(GetDlgCtrlID(window)), 0);
      return 0;
    }
    case WM_MOUSELEAVE:
      state->tracking = false;
      // While the button holds the capture a press is still going on, so its look stays under the
      // control of the moves and the release.
      if (GetCapture() != window) set_look(window, *state, Look::Normal);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The capture keeps moves and the release coming to the button after the pointer leaves it.
      SetCapture(window);
      set_look(window, *state, Look::Pressed);
      return 0;
    case WM_LBUTTONUP: {
      // A click needs a press that began on this button: a release inside after a press elsewhere
      // finds no capture and gives no click.
      const bool captured = GetCapture() == window;
      if (captured) ReleaseCapture();
      // A release outside the button cancels the press without a click.
      if (!pointer_inside(window, lparam)) {
        set_look(window, *state, Look::Normal);
        return 0;
      }
      set_look(window, *state, Look::Normal);
      if (captured) raise_click(window);  // on release; the handler may run a whole search
      return 0;
    }
    case BM_CLICK:
      // What a standard button does with it, so screen readers and drivers can press it.
      if (IsWindowEnabled(window)) raise_click(window);
      return 0;
    case WM_SETTEXT:
      return DefWindowProcW(window, message, wparam, lparam);  // the name only; nothing drawn
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      paint_button(window, dc, *state);
      EndPaint(window, &paint);
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

// ---- picture box

constexpr UINT_PTR kFrameTimer = 1;

struct PictureBoxState : PictureBoxSetup {
  std::shared_ptr<const DecodedPicture> picture;
  Animation animation;   // the frame shown, paused while hidden as on every front end
  bool playing = false;  // the frame timer is set
};

// A single frame is drawn still; only two or more frames need the timer.
bool animated(const PictureBoxState& state) {
  return state.picture && state.picture->frames.size() > 1;
}

// A box nobody can see keeps no timer: a hidden animation would wake the program about 14
// times a second for nothing. The box's own style, not IsWindowVisible: the window is still
// hidden while the start-up fills it.
bool shown(HWND window) { return (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0; }

void stop_playing(HWND window, PictureBoxState& state) {
  if (state.playing) KillTimer(window, kFrameTimer);
  state.playing = false;
}

// Plays the current frame on when the box is shown and holds an animation; stops it if not.
void sync_playing(HWND window, PictureBoxState& state) {
  // The animation is told the box's visibility before its playing() is asked.
  state.animation.set_shown(shown(window));
  if (!animated(state) || !state.animation.playing()) {
    stop_playing(window, state);
    return;
  }
  // SetTimer with an id already in use replaces that timer, so each call sets the delay of the
  // frame now shown. For delays of 70 and 140 ms, advancing to frame 1 resets the timer to 140.
  // playing records whether the timer was set.
  state.playing =
      SetTimer(window, kFrameTimer,
               static_cast<UINT>(state.picture->frames[state.animation.frame()].delay_ms),
               nullptr) != 0;
}

void paint_box(HWND window, HDC dc, const PictureBoxState& state) {
  RECT area;
  GetClientRect(window, &area);
  fill_face(dc, area);
  const DecodedPicture* picture = state.picture.get();
  const std::size_t frame = state.animation.frame();
  // Only the face is drawn when there is no picture or the frame index lies past its frames.
  if (picture == nullptr || frame >= picture->frames.size()) return;
  const int dpi = window_dpi(window);
  int width = picture->device_width(dpi);
  int height = picture->device_height(dpi);
  int left = 0, top = 0;
  if (state.centred) {
    const int box_width = area.right, box_height = area.bottom;
    // Box 100x50 and picture 200x80: 100*80 = 8000 is at most 50*200 = 10000, so the width
    // decides. Height becomes 80*100/200 = 40 and width 100, giving left 0 and top 5. The products
    // are widened so that large sizes cannot overflow.
    if (width > box_width || height > box_height) {
      // Scaled down by the smaller ratio, keeping the proportions.
      if (static_cast<long long>(box_width) * height <=
          static_cast<long long>(box_height) * width) {
        height = MulDiv(height, box_width, width);
        width = box_width;
      } else {
        width = MulDiv(width, box_height, height);
        height = box_height;
      }
    }
    // A picture that fits keeps its size and is only centred.
    left = (box_width - width) / 2;
    top = (box_height - height) / 2;
  }
  draw_bitmap(dc, picture->frames[frame].bitmap, picture->width, picture->height, left, top, width,
              height);
}

LRESULT CALLBACK picture_box_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  PictureBoxState* state = attach_state<PictureBoxState, PictureBoxSetup>(window, message, lparam);
  if (state == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  switch (message) {
    case WM_NCHITTEST:
      return HTTRANSPARENT;  // a press moves the window
    case WM_TIMER:
      // Timers with other ids are ignored.
      if (wparam != kFrameTimer) return 0;
      // Out of sight with its window minimised: it goes on when it is painted again.
      if (IsIconic(GetAncestor(window, GA_ROOT))) {
        stop_playing(window, *state);
        return 0;
      }
      // The frame moves on first, so the timer that follows takes the new frame's delay.
      state->animation.advance();
      sync_playing(window, *state);
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_SHOWWINDOW:
      state->animation.set_shown(wparam != FALSE);
      // A hide stops the timer at once; a show is handled at WM_WINDOWPOSCHANGED, when the style
      // already says the box is visible.
      if (wparam == FALSE) stop_playing(window, *state);
      return DefWindowProcW(window, message, wparam, lparam);
    case WM_WINDOWPOSCHANGED:
      // After WM_SHOWWINDOW, once the style says whether the box is shown.
      if ((reinterpret_cast<const WINDOWPOS*>(lparam)->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) !=
          0)
        sync_playing(window, *state);
      return DefWindowProcW(window, message, wparam, lparam);
    case WM_SIZE:
      // A centred picture's placement depends on the box size, so a resize repaints everything.
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      paint_box(window, dc, *state);
      EndPaint(window, &paint);
      // Called only when no timer runs: since SetTimer restarts the countdown, calling it on every
      // paint during playback would keep delaying the next frame.
      if (!state->playing) sync_playing(window, *state);
      return 0;
    }
    case kPictureBoxFrame:
      // The frame index is returned only while the timer runs; otherwise the answer is -1.
      return state->playing ? static_cast<LRESULT>(state->animation.frame()) : -1;
    case WM_DESTROY:
      // The timer goes with the window; the state itself is freed later, at WM_NCDESTROY.
      stop_playing(window, *state);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

void register_class(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, HCURSOR cursor,
                    UINT style = 0) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.style = style;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.hCursor = cursor;
  window_class.lpszClassName = name;
  RegisterClassExW(&window_class);
}

}  // namespace

void register_control_classes(HINSTANCE instance) {
  HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  register_class(instance, kLabelClass, label_proc, arrow);
  register_class(instance, kLinkClass, link_proc, LoadCursorW(nullptr, IDC_HAND));
  // A quick second press is a second press, not a double-click.
  register_class(instance, kPictureButtonClass, picture_button_proc, arrow);
  register_class(instance, kPictureBoxClass, picture_box_proc, arrow);
}

void set_label_color(HWND label, COLORREF text) {
  // A label's state is its LabelSetup, so the setter reads that type directly; a window that is
  // not a label of this class must not be passed.
  if (auto* state = state_of<LabelSetup>(label)) {
    state->text = text;
    InvalidateRect(label, nullptr, TRUE);
  }
}

void set_link_address(HWND link, const std::string& address) {
  if (auto* state = state_of<LinkState>(link)) {
    state->address = address;
    InvalidateRect(link, nullptr, TRUE);
  }
}

void set_button_pictures(HWND button, const PictureButtonSetup& pictures) {
  if (auto* state = state_of<PictureButtonState>(button)) {
    // Only the pictures are replaced; the current look and the tracking stay as they are.
    static_cast<PictureButtonSetup&>(*state) = pictures;
    InvalidateRect(button, nullptr, FALSE);
  }
}

void set_box_picture(HWND box, std::shared_ptr<const DecodedPicture> picture) {
  auto* state = state_of<PictureBoxState>(box);
  if (state == nullptr) return;
  // The timer stops before the picture changes, so no tick runs with the old frame count. reset
  // then starts over with the new count, which is 0 for no picture.
  stop_playing(box, *state);
  state->picture = std::move(picture);
  state->animation.reset(state->picture ? state->picture->frames.size() : 0);
  sync_playing(box, *state);
  InvalidateRect(box, nullptr, FALSE);
  // UpdateWindow sends the paint directly, so the new picture appears even inside a long handler
  // that does not pump messages.
  UpdateWindow(box);
}

}  // namespace orvane::win32
