/*
 * Holds the main window's fixed layout as constexpr data: the window's size and texts, eighteen
 * controls with position, size, flags, captions and the Action each event runs, and the results
 * list's seven columns. Accessors hand these out; control_definition indexes the table directly by
 * Control id, which a static_assert keeps valid. The rest maps each Picture to its file name and
 * spoken description, builds the window caption from the web host, picks "@2x" files at high
 * scales, and steps a looping frame counter used for animations.
 */
#include "behaviour/window_definition.h"

#include <array>

// Each entry names only what differs from the defaults; GCC would warn of every member
// that a designated initializer leaves out.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace orvane {

namespace {

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
// The visited colour that every hyperlink entry shares.
constexpr Rgb kVisited{128, 0, 0};
constexpr ProgramText kYaHei = "微软雅黑";

// caption_prefix is joined with the web host by window_caption, and message_title titles the
// message boxes.
constexpr WindowDefinition kWindow{
    .width = 850,
    .height = 550,
    .caption_prefix = "Orvane V1.0 Vellix ",
    .background = {128, 128, 128},
    .background_picture = "background.jpg",
    .message_title = "Vellix提示：",
};

// Topmost first; the order is the stacking and never changes.
// clang-format off
constexpr std::array<ControlDefinition, 18> kControls{{
    {.id = Control::WebView,
     .name = "超文本浏览框1",
     .kind = ControlKind::WebView,
     .left = 592, .top = 8, .width = 40, .height = 24,
     .visible = false, .enabled = false, .tab_stop = true},
    {.id = Control::CheckPicture,
     .name = "图片框_检查分享",
     .kind = ControlKind::PictureBox,
     .left = 593, .top = 131, .width = 24, .height = 24,
     .visible = false, .enabled = true, .tab_stop = false,
     .accessible_name = "检查进度",
     .accessible_description = "分享状态检查的进度"},
    {.id = Control::MessagePicture,
     .name = "图片框",
     .kind = ControlKind::PictureBox,
     .left = 156, .top = 213, .width = 537, .height = 227,
     .visible = false, .enabled = false, .tab_stop = false,
     .accessible_name = "搜索提示",
     .accessible_description = "搜索的进度或结果提示",
     .placement = PicturePlacement::Centred},
    {.id = Control::UpgradeLink,
     .name = "超级链接框_马上升级",
     .kind = ControlKind::HyperLink,
     .left = 778, .top = 92, .width = 56, .height = 24,
     .visible = false, .enabled = true, .tab_stop = false,
     .caption = "马上升级",
     .font = FontDefinition{.face = {}, .height = 14, .weight = 700},
     .link = LinkDefinition{{255, 0, 0}, {51, 153, 255}, kVisited, {}}},
    {.id = Control::CheckButton,
     .name = "按钮_检查分享状态",
     .kind = ControlKind::PushButton,
     .left = 621, .top = 127, .width = 221, .height = 30,
     .visible = true, .enabled = true, .tab_stop = true,
     .caption = "马上一键检查所有分享是否失效？",
     .on = {.click = Action::CheckShares}},
    {.id = Control::OrderByViews,
     .name = "单选框_浏览人气",
     .kind = ControlKind::RadioButton,
     .left = 240, .top = 127, .width = 70, .height = 30,
     .visible = true, .enabled = true, .tab_stop = true,
     .caption = "浏览人气",
     .text_color = kBlack},
    {.id = Control::OrderByTime,
     .name = "单选框_更新时间",
     .kind = ControlKind::RadioButton,
     .left = 159, .top = 127, .width = 70, .height = 30,
     .visible = true, .enabled = true, .tab_stop = true,
     .caption = "更新时间",
     .text_color = kBlack},
    {.id = Control::OrderDefault,
     .name = "单选框_默认智能",
     .kind = ControlKind::RadioButton,
     .left = 78, .top = 127, .width = 70, .height = 30,
     .visible = true, .enabled = true, .tab_stop = true,
     .caption = "默认智能",
     .text_color = kBlack,
     .selected = true},
    {.id = Control::OrderLabel,
     .name = "标签2",
     .kind = ControlKind::Label,
     .left = 6, .top = 127, .width = 64, .height = 30,
     .visible = true, .enabled = true, .tab_stop = false,
     .caption = " 结果排序：",
     .text_color = kBlack},
    {.id = Control::ResultsList,
     .name = "超级列表框_内容",
     .kind = ControlKind::ReportList,
     .left = 6, .top = 162, .width = 836, .height = 384,
     .visible = true, .enabled = true, .tab_stop = true,
     .font = FontDefinition{.face = kYaHei, .height = 14, .weight = 400},
     .text_color = kBlack,
     .background = kWhite,
     .accessible_name = "搜索结果",
     .accessible_description = "双击一行，在浏览器中打开分享页面",
     .on = {.double_click = Action::OpenSelectedShare}},
    {.id = Control::Announcement,
     .name = "标签_公告",
     .kind = ControlKind::Label,
     .left = 509, .top = 87, .width = 333, .height = 35,
     .visible = true, .enabled = true, .tab_stop = false,
     .text_color = kBlack,
     .accessible_name = "公告"},
    {.id = Control::SearchButton,
     .name = "图形按钮_搜索",
     .kind = ControlKind::PictureButton,
     .left = 404, .top = 86, .width = 91, .height = 35,
     .visible = true, .enabled = true, .tab_stop = false,
     .accessible_name = "搜索",
     .accessible_description = "按关键字搜索分享",
     .pictures = {.normal = "search.jpg", .hover = "search_hover.jpg"},
     .on = {.click = Action::Search}},
    {.id = Control::KeywordBox,
     .name = "关键字搜索框",
     .kind = ControlKind::EditBox,
     .left = 6, .top = 86, .width = 394, .height = 35,
     .visible = true, .enabled = true, .tab_stop = true,
     .caption = kKeywordPlaceholder,
     .font = FontDefinition{.face = kYaHei, .height = 19, .weight = 400},
     .text_color = kBlack,
     .background = Rgb{236, 236, 236},
     .accessible_name = "搜索关键字",
     .accessible_description = "输入 2 到 50 字节的关键字，按回车搜索",
     .on = {.enter = Action::Search, .left_press = Action::ClearKeywordPlaceholder}},
    {.id = Control::FeedbackLink,
     .name = "超级链接框2",
     .kind = ControlKind::HyperLink,
     .left = 776, .top = 55, .width = 71, .height = 16,
     .visible = true, .enabled = true, .tab_stop = false,
     .caption = "留言反馈[?]",
     .link = LinkDefinition{{192, 96, 0}, {51, 153, 255}, kVisited, "/about/book.html"}},
    {.id = Control::WebVersionLink,
     .name = "超级链接框1",
     .kind = ControlKind::HyperLink,
     .left = 777, .top = 33, .width = 62, .height = 16,
     .visible = true, .enabled = true, .tab_stop = false,
     .caption = "前往网页版",
     .link = LinkDefinition{{255, 0, 0}, {0, 96, 192}, kVisited, "/?soft"}},
    {.id = Control::CloseButton,
     .name = "图形按钮_关闭",
     .kind = ControlKind::PictureButton,
     .left = 813, .top = -1, .width = 35, .height = 24,
     .visible = true, .enabled = true, .tab_stop = false,
     .accessible_name = "关闭",
     .pictures = {.normal = "close.jpg", .hover = "close_hover.jpg", .pressed = "close_hover.jpg"},
     .tooltip = "关闭",
     .on = {.click = Action::Close}},
    {.id = Control::MinimizeButton,
     .name = "图形按钮_最小化",
     .kind = ControlKind::PictureButton,
     .left = 779, .top = 0, .width = 35, .height = 24,
     .visible = true, .enabled = true, .tab_stop = false,
     .accessible_name = "最小化",
     .pictures = {.normal = "minimize.jpg",
                  .hover = "minimize_hover.jpg",
                  .pressed = "minimize_hover.jpg"},
     .tooltip = "最小化",
     .on = {.click = Action::Minimize}},
    {.id = Control::Banner,
     .name = "图形按钮1",
     .kind = ControlKind::PictureButton,
     .left = 2, .top = -2, .width = 846, .height = 80,
     .visible = true, .enabled = false, .tab_stop = false,
     .accessible_name = "Vellix 横幅",
     .accessible_description = "Vellix 标志、网盘资源神奇搜索引擎的标语和城市剪影",
     .pictures = {.normal = "banner.jpg"}},
}};
// clang-format on

constexpr std::array<ColumnDefinition, 7> kColumns{{
    {"类型", 65},
    {"标题(双击跳转到下载页)", 450},
    {"大小", 80},
    {"浏览", 80},
    {"下载", 80},
    {"状态", 81},
    {"url", 0},
}};

// Each control's entry sits at the index of its id.
constexpr bool ids_in_table_order() {
  // Evaluated at compile time. Every entry's id must equal its index, so moving an entry without
  // moving its Control value, or the reverse, fails the build. For example, WebView is entry 0, so
  // Control::WebView must convert to 0, and Banner, entry 17, to 17.
  for (std::size_t i = 0; i < kControls.size(); ++i)
    if (static_cast<std::size_t>(kControls[i].id) != i) return false;
  return true;
}
// A false result stops compilation, so control_definition can index without searching.
static_assert(ids_in_table_order());

}  // namespace

// The reference points at static constexpr storage and stays valid for the whole run.
const WindowDefinition& main_window_definition() { return kWindow; }

std::string window_caption(const Endpoints& endpoints) {
  std::string_view site = endpoints.web_host;
  if (site.starts_with("http://")) site.remove_prefix(7);
  return kWindow.caption_prefix.gbk() + std::string(site);
}

// The span views the static array: nothing is copied, and it never dangles.
std::span<const ControlDefinition> window_controls() { return kControls; }

// No range check: id must be one of the table's 18 values, and the static_assert ties each of them
// to its own entry.
const ControlDefinition& control_definition(Control id) {
  return kControls[static_cast<std::size_t>(id)];
}

// The last column, "url", has width 0 but still counts, so column indices include it as 6.
std::span<const ColumnDefinition> results_columns() { return kColumns; }

std::string_view picture_description(Picture picture) {
  switch (picture) {
    case Picture::ConnectionProblem:
      return gbk_text("连接出现问题：可能是您的网络问题、Vellix 网站故障，或程序版本过旧需要升级");
    case Picture::NothingFound:
      return gbk_text(
          "没有找到相关结果：请检查关键字是否有误、太短或太长，或换用更准确、更简单的关键字");
    case Picture::Loading:
      return gbk_text("正在加载搜索结果");
    case Picture::Checking:
      return gbk_text("正在检查分享状态");
  }
  // Reached only for a value outside Picture, giving an empty view.
  return {};
}

// Bare file names. Each front end decides where they live, and the literals have static storage,
// so the views never dangle.
std::string_view picture_file(Picture picture) {
  switch (picture) {
    case Picture::ConnectionProblem:
      return "connection_problem.jpg";
    case Picture::NothingFound:
      return "nothing_found.jpg";
    case Picture::Loading:
      return "loading.gif";
    case Picture::Checking:
      return "checking.gif";
  }
  return {};
}

std::string picture_file_at_scale(std::string_view file, double scale) {
  if (scale < kSharpScale) return std::string(file);
  const std::size_t dot = file.rfind('.');
  if (dot == std::string_view::npos) return std::string(file) + "@2x";
  return std::string(file.substr(0, dot)) + "@2x" + std::string(file.substr(dot));
}

// Sets a new frame count and rewinds to frame 0, leaving the shown flag as it was.
void Animation::reset(std::size_t frames) {
  m_frames = frames;
  m_frame = 0;
}

void Animation::set_shown(bool shown) {
  // Only a change from hidden to shown rewinds, so each showing starts from the first frame, while
  // a repeated show keeps the current frame.
  if (shown && !m_shown) m_frame = 0;
  m_shown = shown;
}

void Animation::advance() {
  // Steps only while playing() holds, and wraps with the modulo: with 4 frames, frame 3 advances
  // to 0.
  if (playing()) m_frame = (m_frame + 1) % m_frames;
}

}  // namespace orvane
