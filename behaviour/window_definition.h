#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "behaviour/window.h"

// The window and its 18 controls as they are when created, as data each front end builds
// its controls from. Texts are GBK. Places and sizes are pixels from the window's top-left
// corner; a colour left out is the platform's button-face colour.

namespace orvane {

enum class ControlKind {
  WebView,
  PictureBox,
  HyperLink,
  PushButton,
  RadioButton,
  Label,
  ReportList,
  PictureButton,
  EditBox,
};

// Each control by its part in the program, so a front end can keep a handle to it.
enum class Control {
  WebView,         // 超文本浏览框1
  CheckPicture,    // 图片框_检查分享
  MessagePicture,  // 图片框
  UpgradeLink,     // 超级链接框_马上升级
  CheckButton,     // 按钮_检查分享状态
  OrderByViews,    // 单选框_浏览人气
  OrderByTime,     // 单选框_更新时间
  OrderDefault,    // 单选框_默认智能
  OrderLabel,      // 标签2
  ResultsList,     // 超级列表框_内容
  Announcement,    // 标签_公告
  SearchButton,    // 图形按钮_搜索
  KeywordBox,      // 关键字搜索框
  FeedbackLink,    // 超级链接框2
  WebVersionLink,  // 超级链接框1
  CloseButton,     // 图形按钮_关闭
  MinimizeButton,  // 图形按钮_最小化
  Banner,          // 图形按钮1
};

// A stored font: not italic, underlined or struck out. An empty face is the platform's
// default face.
struct FontDefinition {
  std::string_view face;
  int height = 0;  // character height in pixels
  int weight = 400;
};

struct LinkDefinition {
  Rgb normal;
  Rgb hover;
  Rgb visited;
  std::string_view path;  // on the web host; empty: no address at creation
};

struct ControlDefinition {
  Control id{};
  std::string_view name;  // the program's own identifier, GBK
  ControlKind kind{};
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool visible = true;
  bool enabled = true;
  bool tab_stop = false;
  std::string_view caption;            // the edit box's initial text
  std::optional<FontDefinition> font;  // none: the system default GUI font
  std::optional<Rgb> text_color;       // none: the platform's for the kind
  std::optional<Rgb> background;       // none: the button-face colour
  std::optional<LinkDefinition> link;  // hyperlinks only
  bool selected = false;               // radio buttons
  // For screen readers: a name where the caption gives none, and what the control is for.
  std::string_view accessible_name;
  std::string_view accessible_description;
};

// A column of the results list.
struct ColumnDefinition {
  std::string_view title;
  int width = 0;
};

struct WindowDefinition {
  int width = 0;  // client size; fixed
  int height = 0;
  std::string_view caption_prefix;  // then the web site's address
  Rgb background;                   // under the background picture, never seen
};

const WindowDefinition& main_window_definition();

// The 18 controls in stacking order, topmost first.
std::span<const ControlDefinition> window_controls();
const ControlDefinition& control_definition(Control id);

// The results list's columns, from 0: type, title, size, views, downloads, status and the
// zero-wide share id.
std::span<const ColumnDefinition> results_columns();
inline constexpr int kResultsStatusColumn = 5;
inline constexpr int kResultsShareIdColumn = 6;

// What a picture of the behaviour shows, in words for screen readers.
std::string_view picture_description(Picture picture);

}  // namespace orvane
