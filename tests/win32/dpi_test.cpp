// The window dragged to screens of other scales while it holds rows, a selection and a running
// check: after each WM_DPICHANGED the window takes the suggested rectangle, and every control's
// place, size and font and the list's column widths are those a start-up at that scale gives;
// the rows, the selection and the check go on as they were.

#include "tests/win32/demo_session.h"

#include <commctrl.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvane::test::win32 {
namespace {

int scaled(int value, int dpi) { return MulDiv(value, dpi, 96); }

RECT scaled(RECT logical, int dpi) {
  return {scaled(logical.left, dpi), scaled(logical.top, dpi), scaled(logical.right, dpi),
          scaled(logical.bottom, dpi)};
}

bool operator==(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

// The width of `text` in a font made here as the program makes it at start-up at `dpi`: the
// definition's stored font, or the system's GUI font (made for this screen, so scaled from it).
int text_width(std::wstring_view text, int dpi, std::optional<FontDefinition> stored) {
  LOGFONTW font{};
  if (stored) {
    font.lfHeight = -scaled(stored->height, dpi);
    font.lfWeight = stored->weight;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = PROOF_QUALITY;
    const std::wstring face = from_gbk(stored->face.gbk());
    lstrcpynW(font.lfFaceName, face.c_str(), LF_FACESIZE);
  } else {
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    font.lfHeight = MulDiv(font.lfHeight, dpi, screen_dpi());
  }
  HFONT made = CreateFontIndirectW(&font);
  HDC dc = GetDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, made);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  SelectObject(dc, previous);
  ReleaseDC(nullptr, dc);
  DeleteObject(made);
  return size.cx;
}

// How wide the keyword box draws its first `count` characters (EM_POSFROMCHAR).
int edit_text_width(HWND box, int count) {
  DWORD_PTR first = 0, after = 0;
  SendMessageTimeoutW(box, EM_POSFROMCHAR, 0, 0, SMTO_ABORTIFHUNG, 5000, &first);
  SendMessageTimeoutW(box, EM_POSFROMCHAR, static_cast<WPARAM>(count), 0, SMTO_ABORTIFHUNG, 5000,
                      &after);
  return static_cast<short>(LOWORD(after)) - static_cast<short>(LOWORD(first));
}

// A radio button's ideal size (BCM_GETIDEALSIZE): its mark and its caption in its font.
SIZE ideal_size(const DemoProcess& demo, HWND button) {
  SIZE size{};
  RemoteBuffer remote(demo.process(), sizeof size);
  DWORD_PTR done = 0;
  if (!remote.write(&size, sizeof size) ||
      !SendMessageTimeoutW(button, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(remote.address()),
                           SMTO_ABORTIFHUNG, 5000, &done) ||
      !remote.read(&size, sizeof size))
    return {};
  return size;
}

using DpiChangeTest = DemoTest;

TEST_F(DpiChangeTest, EachScaleLaysOutAsAStartUpThereAndKeepsRowsSelectionAndCheck) {
  constexpr int kRows = 18;  // enough to make the list scroll: the status column narrows
  constexpr int kSelected = 2;
  service.set_search_reply(search_reply_of(kRows));
  ASSERT_TRUE(demo.start());
  ASSERT_EQ(demo.dpi(), 96) << "this case starts at 100 %";
  const std::wstring keyword = L"abcdefgh";
  ASSERT_TRUE(type_keyword(keyword, keyword));
  press_enter();
  ASSERT_TRUE(wait_for_results(kRows));
  ASSERT_TRUE(demo.list().select(kSelected));
  const auto rows = demo.list().rows(5);

  std::map<Control, RECT> logical;  // at 100 %, as the program placed them
  for (const ControlDefinition& c : window_controls())
    if (c.kind != ControlKind::WebView) logical[c.id] = rect_in(control(c.id), demo.window());
  std::vector<int> columns;
  for (int i = 0; i < demo.list().column_count(); ++i)
    columns.push_back(demo.list().column_width(i));
  ASSERT_EQ(columns.at(5), 63);
  HWND radio = control(Control::OrderDefault);
  const std::wstring radio_caption = window_text(radio);
  const SIZE radio_at_start = ideal_size(demo, radio);

  click_check();
  ASSERT_TRUE(wait_until([&] {
    return !IsWindowEnabled(control(Control::CheckButton)) &&
           IsWindowVisible(control(Control::CheckPicture));
  })) << "the check did not start";

  for (const int dpi : {192, 144, 96}) {
    SCOPED_TRACE(::testing::Message() << "at " << dpi << " dpi");
    ASSERT_TRUE(demo.change_dpi(dpi));
    RECT window{};
    GetWindowRect(demo.window(), &window);
    EXPECT_TRUE(window == demo.suggested_rect(dpi))
        << "the window is at " << to_utf8(describe(window)) << ", not where Windows suggests";
    for (const auto& [id, rect] : logical) {
      const RECT now = rect_in(control(id), demo.window());
      EXPECT_TRUE(now == scaled(rect, dpi))
          << to_utf8(from_gbk(control_definition(id).name.gbk())) << " is at "
          << to_utf8(describe(now)) << ", not " << to_utf8(describe(scaled(rect, dpi)));
    }
    for (std::size_t i = 0; i < columns.size(); ++i)
      EXPECT_EQ(demo.list().column_width(static_cast<int>(i)), scaled(columns[i], dpi))
          << "column " << i;

    // The fonts, by what the controls measure with them.
    const auto& list_font = control_definition(Control::ResultsList).font;
    EXPECT_NEAR(demo.list().string_width(L"t17 rar"), text_width(L"t17 rar", dpi, list_font), 1);
    const auto& box_font = control_definition(Control::KeywordBox).font;
    EXPECT_NEAR(edit_text_width(control(Control::KeywordBox), 7),
                text_width(keyword.substr(0, 7), dpi, box_font), 1);
    // The radio's mark is the system's; its caption, and the room beside it, grow with the
    // GUI font.
    const int caption_growth =
        text_width(radio_caption, dpi, std::nullopt) - text_width(radio_caption, 96, std::nullopt);
    EXPECT_NEAR(ideal_size(demo, radio).cx - radio_at_start.cx, caption_growth,
                1 + caption_growth / 10)
        << "the radio button's caption did not follow the scale";

    EXPECT_EQ(demo.list().rows(5), rows);
    EXPECT_EQ(demo.list().selected_row(), kSelected);
    EXPECT_FALSE(IsWindowEnabled(control(Control::CheckButton))) << "the check stopped";
    EXPECT_TRUE(IsWindowVisible(control(Control::CheckPicture)));
    EXPECT_EQ(window_text(control(Control::KeywordBox)), keyword);
  }

  // The check goes on to the last row and ends as usual.
  ASSERT_TRUE(wait_until([&] { return IsWindowEnabled(control(Control::CheckButton)); },
                         Millis(kRows * 1000 + 20000)))
      << "the check did not end";
  for (int row = 0; row < kRows; ++row)
    EXPECT_FALSE(demo.list().cell(row, 5).empty()) << "row " << row << " has no status";
  EXPECT_EQ(service.share_targets().size(), static_cast<std::size_t>(kRows));
}

}  // namespace
}  // namespace orvane::test::win32
