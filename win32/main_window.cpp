#include "win32/main_window.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <commctrl.h>

#include "check/share_check.h"
#include "common/responsive_wait.h"
#include "search/results_fill.h"
#include "search/search_command.h"
#include "win32/controls.h"
#include "win32/results_menu.h"
#include "win32/resource_ids.h"
#include "win32/text.h"

namespace orvane::win32 {

namespace {

constexpr int kFirstControlId = 100;

COLORREF colorref(Rgb color) { return RGB(color.red, color.green, color.blue); }

int control_id(Control id) { return kFirstControlId + static_cast<int>(id); }

std::wstring main_caption(const std::string& web_host) {
  std::string site = web_host;
  if (site.rfind("http://", 0) == 0) site.erase(0, 7);
  return to_wide(main_window_definition().caption_prefix) + to_wide(site);
}

}  // namespace

MainWindow::MainWindow(Endpoints endpoints) : m_program{*this, std::move(endpoints)} {
  m_keyword_brush = CreateSolidBrush(colorref(*control_definition(Control::KeywordBox).background));
  m_dpi = screen_dpi();
  m_fonts = std::make_unique<WindowFonts>(m_dpi);
  m_background = load_picture(Asset::Background, m_dpi);
  const ControlDefinition& message = control_definition(Control::MessagePicture);
  m_message_size = {message.width, message.height};
  for (std::size_t column = 0; column < m_column_widths.size(); ++column)
    m_column_widths[column] = results_columns()[column].width;
  create_window();
  if (m_window == nullptr) return;
  m_desktop = std::make_unique<WindowsDesktop>(m_window);
  create_controls();
  follow_monitor_scale();
}

MainWindow::~MainWindow() {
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
                      main_caption(m_program.endpoints.web_host).c_str(),
                      WS_POPUP | WS_CLIPCHILDREN, place.left, place.top, place.right - place.left,
                      place.bottom - place.top, nullptr, nullptr, instance, this);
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
    m_controls[static_cast<std::size_t>(index)] = create_control(def, index);
    ++index;
  }
  SendMessageW(control(Control::OrderDefault), BM_SETCHECK, BST_CHECKED, 0);
}

HWND MainWindow::create_control(const ControlDefinition& def, int index) {
  if (def.kind == ControlKind::WebView) return nullptr;  // its page visits need no window
  HINSTANCE instance = GetModuleHandleW(nullptr);
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
  if (def.visible) style |= WS_VISIBLE;
  if (!def.enabled) style |= WS_DISABLED;
  if (def.tab_stop) style |= WS_TABSTOP;
  DWORD ex_style = 0;
  const wchar_t* window_class = nullptr;
  std::wstring text = Accessibility::window_text(def);
  const void* setup = nullptr;
  LabelSetup label;
  LinkSetup link;
  PictureButtonSetup button;
  PictureBoxSetup box;
  HFONT font = m_fonts->for_control(def);
  switch (def.kind) {
    case ControlKind::WebView:
      return nullptr;
    case ControlKind::PictureBox:
      window_class = kPictureBoxClass;
      box.centred = def.id == Control::MessagePicture;
      setup = &box;
      break;
    case ControlKind::HyperLink:
      window_class = kLinkClass;
      link = {colorref(def.link->normal), colorref(def.link->hover), colorref(def.link->visited),
              font,
              def.link->path.empty() ? std::string()
                                     : m_program.endpoints.web_host + std::string(def.link->path)};
      setup = &link;
      break;
    case ControlKind::PushButton:
      window_class = WC_BUTTONW;
      style |= BS_PUSHBUTTON | BS_MULTILINE | BS_CENTER | BS_VCENTER;
      break;
    case ControlKind::RadioButton:
      window_class = WC_BUTTONW;
      style |= BS_AUTORADIOBUTTON | BS_LEFT | BS_VCENTER;
      // One group: it starts at the first of the three and ends at the label after them.
      if (def.id == Control::OrderByViews) style |= WS_GROUP;
      break;
    case ControlKind::Label:
      window_class = kLabelClass;
      style |= WS_GROUP;
      label.text = def.text_color ? colorref(*def.text_color) : RGB(0, 0, 0);
      setup = &label;
      break;
    case ControlKind::ReportList:
      window_class = WC_LISTVIEWW;
      style |= LVS_REPORT | LVS_SINGLESEL | LVS_NOSORTHEADER;
      break;
    case ControlKind::PictureButton:
      window_class = kPictureButtonClass;
      button = button_pictures(def.id);
      setup = &button;
      break;
    case ControlKind::EditBox:
      window_class = WC_EDITW;
      style |= ES_LEFT | ES_AUTOHSCROLL | ES_LOWERCASE | WS_BORDER;
      break;
  }
  const RECT place = control_rect(def);
  if (def.kind == ControlKind::EditBox) {
    // Just above the box in the stacking, where the standard proxy looks for an edit's name.
    m_keyword_label =
        CreateWindowExW(0, WC_STATICW, to_wide(def.accessible_name).c_str(), WS_CHILD | SS_LEFT,
                        place.left, place.top, 0, 0, m_window, nullptr, instance, nullptr);
  }
  HWND created =
      CreateWindowExW(ex_style, window_class, text.c_str(), style, place.left, place.top,
                      place.right - place.left, place.bottom - place.top, m_window,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + index)),
                      instance, const_cast<void*>(setup));
  if (created == nullptr) return nullptr;
  SendMessageW(created, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  m_accessibility.describe(created, def);
  if (def.kind == ControlKind::HyperLink && !link.address.empty())
    m_accessibility.describe_link(created, link.address);
  if (def.id == Control::CheckButton) m_accessibility.make_live(created);
  if (def.kind == ControlKind::ReportList) {
    const COLORREF white = colorref(def.background.value_or(Rgb{255, 255, 255}));
    SendMessageW(created, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    SendMessageW(created, LVM_SETBKCOLOR, 0, white);
    SendMessageW(created, LVM_SETTEXTBKCOLOR, 0, white);
    SendMessageW(created, LVM_SETTEXTCOLOR, 0, colorref(def.text_color.value_or(Rgb{})));
    int column = 0;
    for (const ColumnDefinition& definition : results_columns()) {
      std::wstring title = to_wide(definition.title);
      LVCOLUMNW item{};
      item.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
      item.fmt = LVCFMT_LEFT;
      item.cx = scaled(definition.width, m_dpi);
      item.pszText = title.data();
      item.iSubItem = column;
      SendMessageW(created, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column),
                   reinterpret_cast<LPARAM>(&item));
      ++column;
    }
    attach_list_commands(created, m_window, m_program, *m_desktop);
  }
  if (def.kind == ControlKind::EditBox)
    SetWindowSubclass(created, keyword_proc, 1, reinterpret_cast<DWORD_PTR>(this));
  return created;
}

void MainWindow::start() {
  if (m_window == nullptr) return;
  on_window_created(m_program);
  if (m_closed) return;
  ShowWindow(m_window, SW_SHOWNORMAL);
  UpdateWindow(m_window);
}

bool MainWindow::finish_visits() { return m_visits.finish(std::chrono::seconds(2)); }

LRESULT CALLBACK MainWindow::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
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
      // The focus leaves with the window and comes back to where it was.
      if (LOWORD(wparam) == WA_INACTIVE) {
        if (HWND focus = GetFocus(); focus != nullptr && IsChild(m_window, focus)) m_focus = focus;
      } else if (HIWORD(wparam) == 0) {
        HWND target = m_focus != nullptr && IsWindow(m_focus)
                          ? m_focus
                          : GetNextDlgTabItem(m_window, nullptr, FALSE);
        if (target != nullptr) SetFocus(target);
      }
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
      if (static_cast<int>(wparam) == control_id(Control::MinimizeButton))
        register_tip(control(Control::MinimizeButton), L"最小化");
      if (static_cast<int>(wparam) == control_id(Control::CloseButton))
        register_tip(control(Control::CloseButton), L"关闭");
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      if (header->hwndFrom == control(Control::ResultsList) && header->code == NM_DBLCLK)
        open_selected_share(m_program);
      return 0;
    }
    case WM_CTLCOLOREDIT:
      if (reinterpret_cast<HWND>(lparam) == control(Control::KeywordBox)) {
        const ControlDefinition& def = control_definition(Control::KeywordBox);
        HDC dc = reinterpret_cast<HDC>(wparam);
        SetTextColor(dc, colorref(*def.text_color));
        SetBkColor(dc, colorref(*def.background));
        return reinterpret_cast<LRESULT>(m_keyword_brush);
      }
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      HDC dc = reinterpret_cast<HDC>(wparam);
      SetTextColor(dc, RGB(0, 0, 0));
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_DESTROY:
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
      clear_window_dpi(m_window);
      SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return DefWindowProcW(m_window, message, wparam, lparam);
}

void MainWindow::paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_window, &paint);
  RECT area;
  GetClientRect(m_window, &area);
  if (m_background && !m_background->frames.empty()) {
    draw_bitmap(dc, m_background->frames.front().bitmap, m_background->width, m_background->height,
                0, 0, area.right, area.bottom);
  } else {
    HBRUSH ground = CreateSolidBrush(colorref(main_window_definition().background));
    FillRect(dc, &area, ground);
    DeleteObject(ground);
  }
  EndPaint(m_window, &paint);
}

void MainWindow::on_command(int id, int code) {
  if (code != BN_CLICKED) return;
  if (id == control_id(Control::SearchButton)) {
    search_from_keyword_box(m_program);
  } else if (id == control_id(Control::CheckButton)) {
    check_all_shares(m_program);
  } else if (id == control_id(Control::MinimizeButton)) {
    if (IsWindowVisible(m_window)) ShowWindow(m_window, SW_MINIMIZE);
  } else if (id == control_id(Control::CloseButton)) {
    // Posted: the window goes when the request is dispatched, not inside the click.
    PostMessageW(m_window, WM_CLOSE, 0, 0);
  }
}

LRESULT CALLBACK MainWindow::keyword_proc(HWND box, UINT message, WPARAM wparam, LPARAM lparam,
                                          UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<MainWindow*>(data);
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Enter searches whatever the modifiers; with Alt it comes as a system key. Every
      // other system key (Alt alone, Alt+F4) goes on to the system.
      if (wparam == VK_RETURN) {
        search_from_keyword_box(self->m_program);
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
      clear_keyword_placeholder(self->m_program);
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(box, keyword_proc, 1);
      break;
    default:
      break;
  }
  return DefSubclassProc(box, message, wparam, lparam);
}

void MainWindow::register_tip(HWND button, const wchar_t* text) {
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
  tool.hwnd = m_window;
  tool.uId = reinterpret_cast<UINT_PTR>(button);
  // Registered again on every move: the same tool keeps its one tip.
  if (SendMessageW(m_tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool))) return;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS | TTF_CENTERTIP;
  tool.lpszText = const_cast<wchar_t*>(text);
  SendMessageW(m_tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

// ---- Window

bool MainWindow::results_visible() const {
  return (GetWindowLongPtrW(control(Control::ResultsList), GWL_STYLE) & WS_VISIBLE) != 0;
}

void MainWindow::set_results_visible(bool visible) {
  ShowWindow(control(Control::ResultsList), visible ? SW_SHOWNA : SW_HIDE);
}

int MainWindow::row_count() const {
  return static_cast<int>(SendMessageW(control(Control::ResultsList), LVM_GETITEMCOUNT, 0, 0));
}

void MainWindow::delete_all_rows() {
  SendMessageW(control(Control::ResultsList), LVM_DELETEALLITEMS, 0, 0);
  m_cells.clear();
}

int MainWindow::append_row() {
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = row_count();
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
  if (!SendMessageW(control(Control::ResultsList), LVM_SETITEMTEXTW, static_cast<WPARAM>(row),
                    reinterpret_cast<LPARAM>(&item)) ||
      row < 0 || column < 0 || static_cast<std::size_t>(row) >= m_cells.size())
    return;
  std::vector<std::string>& cells = m_cells[static_cast<std::size_t>(row)];
  if (cells.size() <= static_cast<std::size_t>(column))
    cells.resize(static_cast<std::size_t>(column) + 1);
  // Up to the first zero byte, as the list shows it.
  cells[static_cast<std::size_t>(column)] = text.c_str();
}

int MainWindow::selected_row() const {
  return static_cast<int>(SendMessageW(control(Control::ResultsList), LVM_GETNEXTITEM,
                                       static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void MainWindow::set_status_column_width(int width) {
  m_column_widths[kResultsStatusColumn] = width;
  SendMessageW(control(Control::ResultsList), LVM_SETCOLUMNWIDTH, kResultsStatusColumn,
               MAKELPARAM(scaled(width, m_dpi), 0));
}

std::string MainWindow::keyword_text() const {
  HWND box = control(Control::KeywordBox);
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(box)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(box, text.data(), static_cast<int>(text.size()))));
  return from_wide(text);
}

void MainWindow::set_keyword_text(const std::string& text) {
  SetWindowTextW(control(Control::KeywordBox), to_wide(text).c_str());
}

bool MainWindow::order_selected(OrderButton button) const {
  Control id = Control::OrderDefault;
  if (button == OrderButton::ByUpdateTime) id = Control::OrderByTime;
  if (button == OrderButton::ByViews) id = Control::OrderByViews;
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
  set_box_picture(control(Control::MessagePicture), box_picture(picture));
  m_accessibility.describe_picture(control(Control::MessagePicture),
                                   control_definition(Control::MessagePicture), picture);
}

void MainWindow::set_message_picture_size(int width, int height) {
  m_message_size = {width, height};
  SetWindowPos(control(Control::MessagePicture), nullptr, 0, 0, scaled(width, m_dpi),
               scaled(height, m_dpi), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::set_check_enabled(bool enabled) {
  EnableWindow(control(Control::CheckButton), enabled);
}

void MainWindow::set_check_caption(const std::string& caption) {
  SetWindowTextW(control(Control::CheckButton), to_wide(caption).c_str());
  UpdateWindow(control(Control::CheckButton));
  m_accessibility.announce(control(Control::CheckButton));
}

void MainWindow::set_check_picture_visible(bool visible) {
  ShowWindow(control(Control::CheckPicture), visible ? SW_SHOWNA : SW_HIDE);
}

void MainWindow::set_check_picture(orvane::Picture picture) {
  m_check_picture = picture;
  set_box_picture(control(Control::CheckPicture), box_picture(picture));
  m_accessibility.describe_picture(control(Control::CheckPicture),
                                   control_definition(Control::CheckPicture), picture);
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
  UpdateWindow(control(Control::Announcement));
}

void MainWindow::set_announcement_color(Rgb color) {
  set_label_color(control(Control::Announcement), colorref(color));
}

void MainWindow::load_web_view_address(const std::string& address) { m_visits.start(address); }

void MainWindow::show_message(const std::string& text) {
  // No owner, modal for every window of the program.
  MessageBoxW(nullptr, to_wide(text).c_str(), L"Vellix提示：", MB_OK | MB_TASKMODAL);
}

bool MainWindow::wait_responsive(int milliseconds) {
  return orvane::wait_responsive(milliseconds, 0);
}

void MainWindow::pump_events_for(int milliseconds) { orvane::pump_events_for(milliseconds); }

}  // namespace orvane::win32
