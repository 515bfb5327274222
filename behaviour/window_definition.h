#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "behaviour/program.h"
#include "behaviour/window.h"
#include "common/program_text.h"

// The window and its 18 controls as they are when created, as data each front end builds
// its controls from: places, texts, pictures, tooltips, screen readers' names and which
// handler each event runs. A front end draws what this says and forwards the events to
// run_action. Texts stand in Chinese; .gbk() gives their bytes. Places and sizes are pixels from
// the window's top-left corner; a colour left out is the platform's button-face colour. Pictures
// are named by their files in assets/.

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
  ProgramText face;
  int height = 0;  // character height in pixels
  int weight = 400;
};

struct LinkDefinition {
  Rgb normal;
  Rgb hover;
  Rgb visited;
  std::string_view path;  // on the web host; empty: no address at creation
};

// A picture button's pictures by state; a state left empty shows the normal picture.
struct ButtonPictures {
  std::string_view normal;
  std::string_view hover;
  std::string_view pressed;
};

// Where a picture box draws its picture: at its natural size in the top-left corner, or
// centred, scaled down by the smaller ratio when larger than the box.
enum class PicturePlacement { Natural, Centred };

// Which handler each event of a control runs; Action::None: the event does nothing.
struct ControlEvents {
  Action click = Action::None;         // buttons and picture buttons
  Action enter = Action::None;         // Enter in an edit box
  Action left_press = Action::None;    // the left button pressed in an edit box
  Action double_click = Action::None;  // a double click on a list's row
};

struct ControlDefinition {
  Control id{};
  ProgramText name;  // the program's own identifier
  ControlKind kind{};
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool visible = true;
  bool enabled = true;
  bool tab_stop = false;
  ProgramText caption;                 // the edit box's initial text
  std::optional<FontDefinition> font;  // none: the system default GUI font
  std::optional<Rgb> text_color;       // none: the platform's for the kind
  std::optional<Rgb> background;       // none: the button-face colour
  std::optional<LinkDefinition> link;  // hyperlinks only
  bool selected = false;               // radio buttons
  // For screen readers: a name where the caption gives none, and what the control is for.
  ProgramText accessible_name;
  ProgramText accessible_description;
  ButtonPictures pictures;                                 // picture buttons
  PicturePlacement placement = PicturePlacement::Natural;  // picture boxes
  ProgramText tooltip;  // shown while the pointer rests on the control
  ControlEvents on;
};

// A column of the results list.
struct ColumnDefinition {
  ProgramText title;
  int width = 0;
};

struct WindowDefinition {
  int width = 0;  // client size; fixed
  int height = 0;
  ProgramText caption_prefix;  // then the web site's address
  Rgb background;              // under the background picture, never seen
  std::string_view background_picture;
  ProgramText message_title;  // of every message box the program shows
};

const WindowDefinition& main_window_definition();

// The window's caption: the prefix, then the web host without its "http://".
std::string window_caption(const Endpoints& endpoints);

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

// The file of a picture of the behaviour.
std::string_view picture_file(Picture picture);

// From a scale of 150 % on, a picture's "@2x" file scaled down looks sharper than its plain
// one scaled up.
inline constexpr double kSharpScale = 1.5;
// The file to draw `file` from at `scale` (1.0 is 100 %): "close.jpg" -> "close@2x.jpg".
std::string picture_file_at_scale(std::string_view file, double scale);

// What a picture box does with an animation as it is hidden and shown, on every platform:
// hidden, it is paused, so no frame timer wakes the thread for a picture nobody sees; shown
// again, it starts over from its first frame. The front end shows frame() and, while
// playing(), moves on with advance() after each frame's delay.
class Animation {
 public:
  // A new picture of `frames` frames (1 for a still one), from its first frame.
  void reset(std::size_t frames);
  void set_shown(bool shown);
  void advance();
  bool playing() const { return m_shown && m_frames > 1; }
  std::size_t frame() const { return m_frame; }

 private:
  std::size_t m_frames = 0;
  std::size_t m_frame = 0;
  bool m_shown = false;
};

}  // namespace orvane
