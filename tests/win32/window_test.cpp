// The window and its controls as another program sees them (a screen reader, a test robot):
// each control a child window of a standard class where one fits, at its place and size, with
// its caption as its text and the state the window definition gives it.

#include "tests/win32/demo_session.h"

#include <commctrl.h>

#include <cstdlib>

namespace orvane::test::win32 {
namespace {

// The current-version announcement: the service answers "1.0".
const std::wstring kCurrentVersion =
    from_utf8(" 公告：当前版本为1.0，已是最新版本。绿色、稳定、快速！");

// MulDiv rounds to the nearest integer rather than truncating; for example, 850 at 120 dpi is
// 102000 / 96 = 1062.5, which gives 1063.
int scaled(int value, int dpi) { return MulDiv(value, dpi, 96); }

// Standard classes where the window has a standard control; empty: a class of the program.
std::wstring standard_class(ControlKind kind) {
  // Only edit boxes, push and radio buttons and the report list have a standard class here; every
  // other kind returns empty, which tells the callers to skip the class check or to treat the
  // control as drawn by the program.
  switch (kind) {
    case ControlKind::EditBox:
      return L"Edit";
    case ControlKind::PushButton:
    case ControlKind::RadioButton:
      return L"Button";
    case ControlKind::ReportList:
      return WC_LISTVIEWW;
    default:
      return L"";
  }
}

// The text each control has once the window is up: its caption, the notice's announcement,
// and for the controls that draw no text the name a screen reader reads.
std::wstring expected_text(const ControlDefinition& c) {
  // Buttons are matched by fixed text, and the two pictures and the list by the name screen
  // readers read. The notice expects the announcement for version 1.0. Every other control expects
  // its GBK caption, converted.
  switch (c.id) {
    case Control::SearchButton:
      return from_utf8("搜索");
    case Control::MinimizeButton:
      return from_utf8("最小化");
    case Control::CloseButton:
      return from_utf8("关闭");
    case Control::MessagePicture:
      return from_utf8("搜索提示");
    case Control::CheckPicture:
      return from_utf8("检查进度");
    case Control::ResultsList:
      return from_utf8("搜索结果");
    case Control::Announcement:
      return kCurrentVersion;
    default:
      return from_gbk(c.caption.gbk());
  }
}

// Shown once the window is up: as defined, but the created handler hides the list.
bool expected_visible(const ControlDefinition& c) {
  // The list is expected hidden whatever its definition says. Every other control follows its
  // definition's visible flag.
  return c.id == Control::ResultsList ? false : c.visible;
}

std::string control_name(const ::testing::TestParamInfo<Control>& info) {
  // The name is picked by the Control's integer value, so this array needs one entry per
  // enumerator, in the enumerators' order, or the instances get wrong names.
  constexpr const char* kNames[] = {
      "WebView",      "CheckPicture",   "MessagePicture", "UpgradeLink",  "CheckButton",
      "OrderByViews", "OrderByTime",    "OrderDefault",   "OrderLabel",   "ResultsList",
      "Announcement", "SearchButton",   "KeywordBox",     "FeedbackLink", "WebVersionLink",
      "CloseButton",  "MinimizeButton", "Banner"};
  return kNames[static_cast<int>(info.param)];
}

// Keeps the definitions' order, which the stacking test below compares against directly.
std::vector<Control> controls_but_the_web_view() {
  std::vector<Control> ids;
  for (const ControlDefinition& c : window_controls())
    if (c.kind != ControlKind::WebView) ids.push_back(c.id);
  return ids;
}

// Each instance gets its own fixture and calls demo.start() itself, so the test checks one control
// per run of the demo.
class ControlTest : public DemoTest, public ::testing::WithParamInterface<Control> {};

TEST_P(ControlTest, MatchesTheWindowDefinition) {
  ASSERT_TRUE(demo.start());  // finds every control at its place and size
  const ControlDefinition& c = control_definition(GetParam());
  HWND w = control(c.id);

  // GetParent must be the main window itself, not some intermediate container.
  EXPECT_EQ(GetParent(w), demo.window()) << "not a child window of the main window";
  const std::wstring standard = standard_class(c.kind);
  if (!standard.empty()) {
    // Window class names compare without regard to case, hence the ordinal, case-insensitive
    // comparison; WC_LISTVIEWW is the list view's class name.
    EXPECT_EQ(CompareStringOrdinal(class_name(w).c_str(), -1, standard.c_str(), -1, TRUE),
              CSTR_EQUAL)
        << "class " << to_utf8(class_name(w)) << ", not " << to_utf8(standard);
  }
  // The banner's text is only required to be non-empty; its exact brand text is not checked.
  if (c.id == Control::Banner) {
    EXPECT_FALSE(window_text(w).empty()) << "the banner carries no brand name";
  } else {
    EXPECT_EQ(window_text(w), expected_text(c))
        << "\"" << to_utf8(window_text(w)) << "\", not \"" << to_utf8(expected_text(c)) << "\"";
  }
  // IsWindowVisible also needs every ancestor visible, which holds once demo.start() has returned
  // with the main window shown.
  EXPECT_EQ(IsWindowVisible(w) != FALSE, expected_visible(c));
  EXPECT_EQ(IsWindowEnabled(w) != FALSE, c.enabled);
  // A group of automatic radio buttons is one tab stop, at its selected button: the
  // buttons move WS_TABSTOP to the one checked.
  const bool tab_stop = c.kind == ControlKind::RadioButton ? c.selected : c.tab_stop;
  EXPECT_EQ((style(w) & WS_TABSTOP) != 0, tab_stop);
}

// Runs one instance for each control except the web view, named by control_name.
INSTANTIATE_TEST_SUITE_P(Controls, ControlTest, ::testing::ValuesIn(controls_but_the_web_view()),
                         control_name);

using MainWindowTest = DemoTest;

TEST_F(MainWindowTest, BorderlessFixedSizeCentredWithATaskBarButton) {
  ASSERT_TRUE(demo.start());
  HWND w = demo.window();
  const int dpi = demo.dpi();
  RECT client{}, outer{};
  GetClientRect(w, &client);
  GetWindowRect(w, &outer);
  // At 96 dpi this is 850 × 550; at 144 dpi it is 1275 × 825.
  EXPECT_EQ(client.right, scaled(850, dpi));
  EXPECT_EQ(client.bottom, scaled(550, dpi));
  // Outer and client sizes are equal only when there is no border or caption.
  EXPECT_EQ(outer.right - outer.left, client.right) << "a frame around the client area";
  EXPECT_EQ(outer.bottom - outer.top, client.bottom) << "a frame around the client area";

  // Centred on the primary screen by integer division of the logical sizes.
  const int screen_width = GetSystemMetrics(SM_CXSCREEN);
  const int screen_height = GetSystemMetrics(SM_CYSCREEN);
  // At 96 dpi the position must be exact. At 144 dpi the slack is 144 / 96 = 1 pixel, and at 192
  // dpi it is 2, because the scaled halves can each round.
  const int slack = dpi == 96 ? 0 : dpi / 96;  // rounding of the scaled halves
  EXPECT_NEAR(outer.left, (screen_width - client.right) / 2, slack);
  EXPECT_NEAR(outer.top, (screen_height - client.bottom) / 2, slack);

  const LONG s = style(w);
  EXPECT_TRUE(s & WS_POPUP);
  // Any caption, sizing frame, system menu or maximize box counts as chrome the window must lack.
  for (LONG chrome : {WS_CAPTION, WS_THICKFRAME, WS_SYSMENU, WS_MAXIMIZEBOX})
    EXPECT_FALSE(s & chrome) << "style " << std::hex << s;
  // A tool window or topmost window would behave unlike an ordinary application window on the task
  // bar.
  EXPECT_FALSE(ex_style(w) & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST));
  EXPECT_EQ(GetWindow(w, GW_OWNER), nullptr) << "an owned window has no task-bar button";

  const std::wstring caption = window_text(w);
  const std::wstring prefix = from_gbk(main_window_definition().caption_prefix.gbk());
  // Only the length is compared, so any text after the prefix passes.
  EXPECT_GT(caption.size(), prefix.size()) << "no web site address after the caption's prefix";
}

// Labels, hyperlinks, picture buttons and picture boxes are the program's own: one class for
// each kind, none of them a standard one.
TEST_F(MainWindowTest, DrawnControlsHaveOneClassPerKind) {
  ASSERT_TRUE(demo.start());
  for (const ControlDefinition& c : window_controls()) {
    // Skips the web view and every kind with a standard class, leaving only the program's own
    // kinds.
    if (c.kind == ControlKind::WebView || !standard_class(c.kind).empty()) continue;
    const std::wstring name = class_name(control(c.id));
    for (const wchar_t* standard : {L"Static", L"Button", L"Edit", WC_LISTVIEWW})
      EXPECT_NE(CompareStringOrdinal(name.c_str(), -1, standard, -1, TRUE), CSTR_EQUAL)
          << to_utf8(from_gbk(c.name.gbk()));
    // Compares every pair, c with itself included: two controls share a class exactly when they
    // share a kind.
    for (const ControlDefinition& other : window_controls()) {
      if (other.kind == ControlKind::WebView || !standard_class(other.kind).empty()) continue;
      EXPECT_EQ(class_name(control(other.id)) == name, other.kind == c.kind)
          << to_utf8(from_gbk(c.name.gbk())) << " is " << to_utf8(name) << ", "
          << to_utf8(from_gbk(other.name.gbk())) << " is "
          << to_utf8(class_name(control(other.id)));
    }
  }
}

TEST_F(MainWindowTest, ControlsStackTopmostFirstInTheDefinitionsOrder) {
  ASSERT_TRUE(demo.start());
  std::vector<Control> order;
  // GW_CHILD gives the topmost child and GW_HWNDNEXT walks downward; children matching no control,
  // such as the hidden label, add nothing to the order.
  for (HWND child = GetWindow(demo.window(), GW_CHILD); child;
       child = GetWindow(child, GW_HWNDNEXT))
    for (const ControlDefinition& c : window_controls())
      if (c.kind != ControlKind::WebView && control(c.id) == child) order.push_back(c.id);
  EXPECT_EQ(order, controls_but_the_web_view());
}

TEST_F(MainWindowTest, KeywordBoxIsASingleLineLowerCaseEdit) {
  ASSERT_TRUE(demo.start());
  // The style is read without sending a message, so this needs no timeout.
  const LONG s = style(control(Control::KeywordBox));
  EXPECT_TRUE(s & ES_LOWERCASE);
  EXPECT_TRUE(s & ES_AUTOHSCROLL) << "the text scrolls sideways as it grows";
  for (LONG other : {ES_MULTILINE, ES_READONLY, ES_PASSWORD, ES_UPPERCASE, ES_CENTER, ES_RIGHT})
    EXPECT_FALSE(s & other) << "style " << std::hex << s;
}

TEST_F(MainWindowTest, ButtonsArePlainPushAndAutomaticRadioButtons) {
  ASSERT_TRUE(demo.start());
  const LONG check = style(control(Control::CheckButton));
  // BS_TYPEMASK isolates the button type field, since BS_PUSHBUTTON is zero and cannot be tested
  // as a bit.
  EXPECT_EQ(check & BS_TYPEMASK, BS_PUSHBUTTON) << "not a plain push button";
  EXPECT_TRUE(check & BS_MULTILINE) << "long progress captions wrap";
  for (Control radio : {Control::OrderDefault, Control::OrderByTime, Control::OrderByViews}) {
    const LONG s = style(control(radio));
    EXPECT_EQ(s & BS_TYPEMASK, BS_AUTORADIOBUTTON);
    EXPECT_FALSE(s & (BS_PUSHLIKE | BS_FLAT | BS_LEFTTEXT)) << "style " << std::hex << s;
    DWORD_PTR checked = 0;
    // The button lives in another process, so the message is sent with a timeout; if it times out,
    // checked stays 0 and the button counts as unchecked.
    SendMessageTimeoutW(control(radio), BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &checked);
    EXPECT_EQ(checked == BST_CHECKED, control_definition(radio).selected);
  }
}

TEST_F(MainWindowTest, ResultsListIsAPlainReportView) {
  ASSERT_TRUE(demo.start());
  HWND list = control(Control::ResultsList);
  const LONG s = style(list);
  // LVS_TYPEMASK isolates the view field, because LVS_REPORT is one value of that field rather
  // than a single bit.
  EXPECT_EQ(s & LVS_TYPEMASK, LVS_REPORT);
  EXPECT_TRUE(s & LVS_SINGLESEL);
  EXPECT_TRUE(s & LVS_NOSORTHEADER) << "a header click must sort nothing";
  // Each constant is wrapped in LONG{} so the braced list has a single element type.
  for (LONG other : {LONG{LVS_SHOWSELALWAYS}, LONG{LVS_EDITLABELS}, LONG{LVS_SORTASCENDING},
                     LONG{LVS_SORTDESCENDING}, LONG{LVS_NOCOLUMNHEADER}, LONG{WS_BORDER}})
    EXPECT_FALSE(s & other) << "style " << std::hex << s;
  EXPECT_FALSE(ex_style(list) & WS_EX_CLIENTEDGE) << "no border";

  // A value stays 0 if its query times out, which fails the colour and header checks.
  DWORD_PTR extended = 0, text = 0, background = 0, text_background = 0;
  const auto ask = [list](UINT message, DWORD_PTR* result) {
    SendMessageTimeoutW(list, message, 0, 0, SMTO_ABORTIFHUNG, 5000, result);
  };
  ask(LVM_GETEXTENDEDLISTVIEWSTYLE, &extended);
  ask(LVM_GETTEXTCOLOR, &text);
  ask(LVM_GETBKCOLOR, &background);
  ask(LVM_GETTEXTBKCOLOR, &text_background);
  EXPECT_TRUE(extended & LVS_EX_FULLROWSELECT);
  EXPECT_FALSE(extended & (LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_TRACKSELECT |
                           LVS_EX_ONECLICKACTIVATE | LVS_EX_TWOCLICKACTIVATE))
      << std::hex << extended;
  EXPECT_EQ(text, RGB(0, 0, 0));
  EXPECT_EQ(background, RGB(255, 255, 255));
  EXPECT_EQ(text_background, RGB(255, 255, 255));

  DWORD_PTR header = 0;
  ask(LVM_GETHEADER, &header);
  // Header is the list's header control handle, returned as an integer; 0 means none was found.
  ASSERT_NE(header, 0u);
  EXPECT_FALSE(style(reinterpret_cast<HWND>(header)) & HDS_BUTTONS)
      << "the column titles react to clicks";

  // RemoteList reads the columns and rows of the list in the other process.
  const RemoteList remote = demo.list();
  ASSERT_EQ(remote.column_count(), static_cast<int>(results_columns().size()));
  for (int i = 0; i < remote.column_count(); ++i) {
    const ColumnDefinition& column = results_columns()[static_cast<std::size_t>(i)];
    EXPECT_EQ(remote.column_title(i), from_gbk(column.title.gbk())) << "column " << i;
    // Column widths are logical values scaled by the same rounding as the window size.
    EXPECT_EQ(remote.column_width(i), scaled(column.width, demo.dpi())) << "column " << i;
  }
  // Before any search, the list holds no rows.
  EXPECT_EQ(remote.row_count(), 0);
}

}  // namespace
}  // namespace orvane::test::win32
