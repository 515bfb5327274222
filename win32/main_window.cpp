/*
 * Builds and runs the main window: a borderless popup whose child windows are created from the
 * window definition. Each control except the web view gets one child, with ids counting up from
 * kFirstControlId in definition order, and definition_of maps an id back to its definition. That
 * mapping lets WM_COMMAND, WM_NOTIFY and the picture buttons' move message become run_action calls
 * or tooltips for that control. The constructor prepares fonts, brush and background at the
 * start-up scale, then creates the window, the desktop services and the controls, in that order
 * because the results list needs the desktop. start runs the program's start-up before the window
 * is first shown.
 */
#include "win32/main_window.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <commctrl.h>

#include "common/responsive_wait.h"
#include "win32/controls.h"
#include "win32/results_menu.h"
#include "win32/resource_ids.h"
#include "win32/text.h"

namespace orvane::win32 {

namespace {

constexpr int kFirstControlId = 100;

// The definition of the control whose child window has `id`; null for no control's.
const ControlDefinition* definition_of(WPARAM id) {
  const std::span<const ControlDefinition> controls = window_controls();
  // WPARAM is unsigned, so an id below 100 wraps to a huge index; the id test rejects it first
  // anyway. Id 103 maps to controls[3].
  const WPARAM index = id - kFirstControlId;
  return id >= kFirstControlId && index < controls.size() ? &controls[index] : nullptr;
}

DWORD style_of(const ControlDefinition& def) {
  // WS_CLIPSIBLINGS keeps overlapping children from painting over one another.
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
  if (def.visible) style |= WS_VISIBLE;
  if (!def.enabled) style |= WS_DISABLED;
  if (def.tab_stop) style |= WS_TABSTOP;
  switch (def.kind) {
    case ControlKind::PushButton:
      return style | BS_PUSHBUTTON | BS_MULTILINE | BS_CENTER | BS_VCENTER;
    case ControlKind::RadioButton:
      // One group: it starts at the first of the three and ends at the label after them.
      return style | BS_AUTORADIOBUTTON | BS_LEFT | BS_VCENTER |
             (def.id == Control::OrderByViews ? WS_GROUP : 0);
    case ControlKind::Label:
      return style | WS_GROUP;
    case ControlKind::ReportList:
      return style | LVS_REPORT | LVS_SINGLESEL | LVS_NOSORTHEADER;
    case ControlKind::EditBox:
      // ES_LOWERCASE turns typed letters into lower case.
      return style | ES_LEFT | ES_AUTOHSCROLL | ES_LOWERCASE | WS_BORDER;
    default:
      return style;
  }
}

const wchar_t* class_of(ControlKind kind) {
  switch (kind) {
    case ControlKind::PictureBox:
      return kPictureBoxClass;
    case ControlKind::HyperLink:
      return kLinkClass;
    case ControlKind::PushButton:
    case ControlKind::RadioButton:
      return WC_BUTTONW;
    case ControlKind::Label:
      return kLabelClass;
    case ControlKind::ReportList:
      return WC_LISTVIEWW;
    case ControlKind::PictureButton:
      return kPictureButtonClass;
    case ControlKind::EditBox:
      return WC_EDITW;
    // The web view gets no child window: create_control returns null for it.
    case ControlKind::WebView:
      break;
  }
  return nullptr;
}

}  // namespace

MainWindow::MainWindow(Endpoints endpoints) : m_program{*this, std::move(endpoints)} {
  // The keyword box's definition must have a background, since it is dereferenced unchecked. The
  // brush lasts as long as this object and is deleted in the destructor.
  m_keyword_brush = CreateSolidBrush(colorref(*control_definition(Control::KeywordBox).background));
  // The scale is read before the fonts and the background picture, which are both made for it.
  m_dpi = screen_dpi();
  m_fonts = std::make_unique<WindowFonts>(m_dpi);
  m_background = load_picture(main_window_definition().background_picture, m_dpi);
  const ControlDefinition& message = control_definition(Control::MessagePicture);
  m_message_size = {message.width, message.height};
  for (std::size_t column = 0; column < m_column_widths.size(); ++column)
    m_column_widths[column] = results_columns()[column].width;
  create_window();
  // If the window could not be made, the desktop services and the controls are never created.
  if (m_window == nullptr) return;
  m_desktop = std::make_unique<WindowsDesktop>(m_window);
  create_controls();
  follow_monitor_scale();
}

MainWindow::~MainWindow() {
  // The main window may already be gone, closed by the user, hence the IsWindow test. The tip has
  // no owner, so it is not destroyed with the main window and needs its own DestroyWindow.
  if (m_window != nullptr && IsWindow(m_window)) DestroyWindow(m_window);
  if (m_tip != nullptr && IsWindow(m_tip)) DestroyWindow(m_tip);
  if (m_keyword_brush != nullptr) DeleteObject(m_keyword_brush);
}

void MainWindow::create_window() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  register_control_classes(instance);
  const int icon_size = GetSystemMetrics(SM_CXICON);
  const int small_size = GetSystemMetrics(SM_CXSMICON);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = window_proc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // Icons are loaded at the system's icon sizes, not at the window's scale.
  window_class.hIcon = static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(ORVANE_ICON), IMAGE_ICON, icon_size, icon_size, 0));
  window_class.hIconSm = static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(ORVANE_ICON), IMAGE_ICON, small_size, small_size, 0));
  window_class.lpszClassName = kMainWindowClass;
  RegisterClassExW(&window_class);

  const RECT place = centred_window_rect(m_dpi);
  // No owner: the window has its own task-bar button.
  m_window =
      CreateWindowExW(WS_EX_APPWINDOW | WS_EX_CONTROLPARENT, kMainWindowClass,
                      to_wide(window_caption(m_program.endpoints)).c_str(),
                      WS_POPUP | WS_CLIPCHILDREN, place.left, place.top, place.right - place.left,
                      place.bottom - place.top, nullptr, nullptr, instance, this);
  m_accessibility.watch(m_window);
  // The window's own icons too: the task bar and the window switcher ask the window first.
  if (m_window != nullptr) {
    SendMessageW(m_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(window_class.hIcon));
    SendMessageW(m_window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(window_class.hIconSm));
  }
}

void MainWindow::create_controls() {
  // Topmost first: a child created later lies below the ones before it.
  int index = 0;
  for (const ControlDefinition& def : window_controls()) {
    HWND created = create_control(def, index);
    m_controls[static_cast<std::size_t>(index)] = created;
    // A definition marked selected starts checked, which sets the initial radio choice.
    if (def.selected) SendMessageW(created, BM_SETCHECK, BST_CHECKED, 0);
    ++index;
  }
}

// What a control class of our own takes at its creation, from the definition.
struct MainWindow::Setup {
  LabelSetup label;
  LinkSetup link;
  PictureButtonSetup button;
  PictureBoxSetup box;
  const void* for_class = nullptr;
};

void MainWindow::prepare_setup(const ControlDefinition& def, HFONT font, Setup& setup) const {
  switch (def.kind) {
    case ControlKind::PictureBox:
      setup.box.centred = def.placement == PicturePlacement::Centred;
      setup.for_class = &setup.box;
      break;
    case ControlKind::HyperLink:
      setup.link = {
          colorref(def.link->normal), colorref(def.link->hover), colorref(def.link->visited), font,
          def.link->path.empty() ? std::string()
                                 : m_program.endpoints.web_host + std::string(def.link->path)};
      setup.for_class = &setup.link;
      break;
    case ControlKind::Label:
      setup.label.text = def.text_color ? colorref(*def.text_color) : RGB(0, 0, 0);
      setup.for_class = &setup.label;
      break;
    case ControlKind::PictureButton:
      setup.button = button_pictures(def);
      setup.for_class = &setup.button;
      break;
    default:
      break;
  }
}

HWND MainWindow::create_control(const ControlDefinition& def, int index) {
  const wchar_t* window_class = class_of(def.kind);
  if (window_class == nullptr) return nullptr;  // the web view's visits need no window
  HINSTANCE instance = GetModuleHandleW(nullptr);
  HFONT font = m_fonts->for_control(def);
  Setup setup;
  prepare_setup(def, font, setup);
  const RECT place = control_rect(def);
  if (def.kind == ControlKind::EditBox) {
    // Just above the box in the stacking, where the standard proxy looks for an edit's name.
    m_keyword_label =
        CreateWindowExW(0, WC_STATICW, to_wide(def.accessible_name).c_str(), WS_CHILD | SS_LEFT,
                        place.left, place.top, 0, 0, m_window, nullptr, instance, nullptr);
  }
  HWND created = CreateWindowExW(
      0, window_class, Accessibility::window_text(def).c_str(), style_of(def), place.left,
      place.top, place.right - place.left, place.bottom - place.top, m_window,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + index)), instance,
      const_cast<void*>(setup.for_class));
  if (created == nullptr) return nullptr;
  // No redraw is asked for, because the main window is not shown yet.
  SendMessageW(created, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  m_accessibility.describe(created, def);
  if (def.kind == ControlKind::HyperLink && !setup.link.address.empty())
    m_accessibility.describe_link(created, setup.link.address);
  if (def.id == Control::CheckButton) m_accessibility.make_live(created);
  if (def.kind == ControlKind::ReportList) set_up_results_list(created, def);
  if (def.kind == ControlKind::EditBox)
    SetWindowSubclass(created, keyword_proc, 1, reinterpret_cast<DWORD_PTR>(this));
  return created;
}

void MainWindow::set_up_results_list(HWND list, const ControlDefinition& def) {
  // The background defaults to white, and the text colour to black.
  const COLORREF white = colorref(def.background.value_or(Rgb{255, 255, 255}));
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  SendMessageW(list, LVM_SETBKCOLOR, 0, white);
  SendMessageW(list, LVM_SETTEXTBKCOLOR, 0, white);
  SendMessageW(list, LVM_SETTEXTCOLOR, 0, colorref(def.text_color.value_or(Rgb{})));
  int column = 0;
  for (const ColumnDefinition& definition : results_columns()) {
    std::wstring title = to_wide(definition.title);
    LVCOLUMNW item{};
    item.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    item.fmt = LVCFMT_LEFT;
    // Column widths are scaled from the definition at the start-up scale.
    item.cx = scaled(definition.width, m_dpi);
    item.pszText = title.data();
    item.iSubItem = column;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column),
                 reinterpret_cast<LPARAM>(&item));
    ++column;
  }
  attach_list_commands(list, m_window, m_program, *m_desktop);
}

void MainWindow::start() {
  if (m_window == nullptr) return;
  // The start-up may close the window, which sets m_closed at WM_DESTROY; a closed window is never
  // shown.
  on_window_created(m_program);
  if (m_closed) return;
  ShowWindow(m_window, SW_SHOWNORMAL);
  UpdateWindow(m_window);
}

// Waits up to two seconds for page visits still under way; false makes wWinMain end the process at
// once.
bool MainWindow::finish_visits() { return m_visits.finish(std::chrono::seconds(2)); }

LRESULT CALLBACK MainWindow::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO, find no object yet and get
  // the default handling.
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->m_window = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    set_window_dpi(window, self->m_dpi);
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  return self->handle(message, wparam, lparam);
}

LRESULT MainWindow::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCHITTEST: {
      // The surface, and whatever passes a press on (labels, picture boxes, disabled
      // controls), moves the window as a title bar would.
      const LRESULT hit = DefWindowProcW(m_window, message, wparam, lparam);
      return hit == HTCLIENT ? HTCAPTION : hit;
    }
    case WM_NCLBUTTONDBLCLK:
      return 0;  // no maximising by a double press
    case WM_ACTIVATE:
      on_activate(wparam);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      paint();
      return 0;
    case WM_COMMAND:
      on_command(LOWORD(wparam), HIWORD(wparam));
      return 0;
    case kPictureButtonMouseMove:
      // Tooltips are registered lazily, the first time the pointer moves over a button that has
      // one.
      if (const ControlDefinition* def = definition_of(wparam); def && !def->tooltip.empty())
        register_tip(control(def->id), to_wide(def->tooltip));
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      const ControlDefinition* def = definition_of(header->idFrom);
      // Only a list's double-click is acted on; every other notification is ignored.
      if (def != nullptr && header->code == NM_DBLCLK) run_action(m_program, def->on.double_click);
      return 0;
    }
    case WM_CTLCOLOREDIT:
      // Only the keyword box is coloured; any other edit gets the default colours.
      if (reinterpret_cast<HWND>(lparam) == control(Control::KeywordBox))
        return control_colors(reinterpret_cast<HDC>(wparam), true);
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return control_colors(reinterpret_cast<HDC>(wparam), false);
    case WM_DESTROY:
      // Children are forgotten before they are destroyed along with the window.
      for (HWND child : m_controls) m_accessibility.forget(child);
      m_accessibility.forget(m_keyword_label);
      // Handlers still inside a wait see closed() once it returns, and stop.
      m_closed = true;
      quit_all_waits();
      PostQuitMessage(0);
      return 0;
    case WM_DPICHANGED:
      // Windows suggests the rectangle; a message without one keeps the window centred.
      on_dpi_changed(LOWORD(wparam), lparam != 0 ? *reinterpret_cast<const RECT*>(lparam)
                                                 : centred_window_rect(LOWORD(wparam)));
      return 0;
    case WM_NCDESTROY:
      // After this the object is detached, and any later message gets the default handling.
      clear_window_dpi(m_window);
      SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return DefWindowProcW(m_window, message, wparam, lparam);
}

// The focus leaves with the window and comes back to where it was.
void MainWindow::on_activate(WPARAM wparam) {
  if (LOWORD(wparam) == WA_INACTIVE) {
    // The focus is remembered only when it is inside this window.
    if (HWND focus = GetFocus(); focus != nullptr && IsChild(m_window, focus)) m_focus = focus;
  } else if (HIWORD(wparam) == 0) {
    // The remembered control may have been destroyed since; the first tab stop is used instead.
    HWND target = m_focus != nullptr && IsWindow(m_focus)
                      ? m_focus
                      : GetNextDlgTabItem(m_window, nullptr, FALSE);
    if (target != nullptr) SetFocus(target);
  }
}

// The keyword box in its own colours; the buttons and static texts on the button face.
LRESULT MainWindow::control_colors(HDC dc, bool keyword_box) const {
  if (keyword_box) {
    const ControlDefinition& def = control_definition(Control::KeywordBox);
    SetTextColor(dc, colorref(*def.text_color));
    SetBkColor(dc, colorref(*def.background));
    // The returned brush belongs to this object, which deletes it in its destructor.
    return reinterpret_cast<LRESULT>(m_keyword_brush);
  }
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

void MainWindow::paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_window, &paint);
  RECT area;
  GetClientRect(m_window, &area);
  if (m_background && !m_background->frames.empty()) {
    // Only the first frame is drawn, stretched over the whole client area.
    draw_bitmap(dc, m_background->frames.front().bitmap, m_background->width, m_background->height,
                0, 0, area.right, area.bottom);
  } else {
    // The fallback brush is created and deleted on every paint.
    HBRUSH ground = CreateSolidBrush(colorref(main_window_definition().background));
    FillRect(dc, &area, ground);
    DeleteObject(ground);
  }
  EndPaint(m_window, &paint);
}

void MainWindow::on_command(int id, int code) {
  const ControlDefinition* def = definition_of(static_cast<WPARAM>(id));
  // Other notification codes and ids that belong to no control are ignored.
  if (code == BN_CLICKED && def != nullptr) run_action(m_program, def->on.click);
}

LRESULT CALLBACK MainWindow::keyword_proc(HWND box, UINT message, WPARAM wparam, LPARAM lparam,
                                          UINT_PTR, DWORD_PTR data) {
  // data is the MainWindow given to SetWindowSubclass.
  auto* self = reinterpret_cast<MainWindow*>(data);
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Enter searches whatever the modifiers; with Alt it comes as a system key. Every
      // other system key (Alt alone, Alt+F4) goes on to the system.
      if (wparam == VK_RETURN) {
        run_action(self->m_program, control_definition(Control::KeywordBox).on.enter);
        return 0;
      }
      break;
    case WM_CHAR:
    case WM_SYSCHAR:
      if (wparam == L'\r' || wparam == L'\n') return 0;  // no beep for the Enter of a search
      break;
    case WM_GETDLGCODE:
      // Enter is the box's own (it searches), not the keyboard navigation's.
      if (wparam == VK_RETURN)
        return DefSubclassProc(box, message, wparam, lparam) | DLGC_WANTALLKEYS;
      break;
    case WM_LBUTTONDOWN:
      // The action runs and then the press goes on to the edit, so the caret still moves.
      run_action(self->m_program, control_definition(Control::KeywordBox).on.left_press);
      break;
    case WM_NCDESTROY:
      // The subclass is removed before the window is freed.
      RemoveWindowSubclass(box, keyword_proc, 1);
      break;
    default:
      break;
  }
  return DefSubclassProc(box, message, wparam, lparam);
}

void MainWindow::register_tip(HWND button, const std::wstring& text) {
  if (button == nullptr) return;
  if (m_tip == nullptr) {
    // Plain tips, shown while the window is inactive too, text taken literally; no owner.
    m_tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                            WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    if (m_tip == nullptr) return;
    SendMessageW(m_tip, TTM_SETMAXTIPWIDTH, 0, 32767);  // one line
    SendMessageW(m_tip, WM_SETFONT, reinterpret_cast<WPARAM>(m_fonts->tip()), FALSE);
  }
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  // With TTF_IDISHWND, uId is the button's handle; together with hwnd it identifies the tool for
  // the lookup below.
  tool.hwnd = m_window;
  tool.uId = reinterpret_cast<UINT_PTR>(button);
  // Registered again on every move: the same tool keeps its one tip.
  if (SendMessageW(m_tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool))) return;
  // TTF_SUBCLASS lets the tooltip watch the button's mouse messages itself, so nothing needs
  // relaying.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS | TTF_CENTERTIP;
  tool.lpszText = const_cast<wchar_t*>(text.c_str());
  SendMessageW(m_tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace orvane::win32
