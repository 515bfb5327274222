#include "behaviour/window_definition.h"

#include <array>

// Each entry names only what differs from the defaults; GCC would warn of every member
// that a designated initializer leaves out.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace orvane {

namespace {

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kVisited{128, 0, 0};
constexpr std::string_view kYaHei = "\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA";  // 微软雅黑

constexpr WindowDefinition kWindow{
    .width = 850,
    .height = 550,
    .caption_prefix = "Orvane V1.0 Vellix ",
    .background = {128, 128, 128},
    .background_picture = "background.jpg",
    .message_title = "Vellix\xCC\xE1\xCA\xBE\xA3\xBA",  // Vellix提示：
};

// Topmost first; the order is the stacking and never changes.
// clang-format off
constexpr std::array<ControlDefinition, 18> kControls{{
    {.id = Control::WebView,
     .name = "\xB3\xAC\xCE\xC4\xB1\xBE\xE4\xAF\xC0\xC0\xBF\xF2" "1",  // 超文本浏览框1
     .kind = ControlKind::WebView,
     .left = 592, .top = 8, .width = 40, .height = 24,
     .visible = false, .enabled = false, .tab_stop = true},
    {.id = Control::CheckPicture,
     .name = "\xCD\xBC\xC6\xAC\xBF\xF2_\xBC\xEC\xB2\xE9\xB7\xD6\xCF\xED",  // 图片框_检查分享
     .kind = ControlKind::PictureBox,
     .left = 593, .top = 131, .width = 24, .height = 24,
     .visible = false, .enabled = true, .tab_stop = false,
     .accessible_name = "\xBC\xEC\xB2\xE9\xBD\xF8\xB6\xC8",  // 检查进度
     .accessible_description =  // 分享状态检查的进度
         "\xB7\xD6\xCF\xED\xD7\xB4\xCC\xAC\xBC\xEC\xB2\xE9\xB5\xC4\xBD\xF8\xB6\xC8"},
    {.id = Control::MessagePicture,
     .name = "\xCD\xBC\xC6\xAC\xBF\xF2",  // 图片框
     .kind = ControlKind::PictureBox,
     .left = 156, .top = 213, .width = 537, .height = 227,
     .visible = false, .enabled = false, .tab_stop = false,
     .accessible_name = "\xCB\xD1\xCB\xF7\xCC\xE1\xCA\xBE",  // 搜索提示
     .accessible_description =  // 搜索的进度或结果提示
         "\xCB\xD1\xCB\xF7\xB5\xC4\xBD\xF8\xB6\xC8\xBB\xF2\xBD\xE1\xB9\xFB\xCC\xE1\xCA\xBE",
     .placement = PicturePlacement::Centred},
    {.id = Control::UpgradeLink,
     .name = "\xB3\xAC\xBC\xB6\xC1\xB4\xBD\xD3\xBF\xF2_\xC2\xED\xC9\xCF\xC9\xFD\xBC\xB6",  // 超级链接框_马上升级
     .kind = ControlKind::HyperLink,
     .left = 778, .top = 92, .width = 56, .height = 24,
     .visible = false, .enabled = true, .tab_stop = false,
     .caption = "\xC2\xED\xC9\xCF\xC9\xFD\xBC\xB6",  // 马上升级
     .font = FontDefinition{.face = {}, .height = 14, .weight = 700},
     .link = LinkDefinition{{255, 0, 0}, {51, 153, 255}, kVisited, {}}},
    {.id = Control::CheckButton,
     .name = "\xB0\xB4\xC5\xA5_\xBC\xEC\xB2\xE9\xB7\xD6\xCF\xED\xD7\xB4\xCC\xAC",  // 按钮_检查分享状态
     .kind = ControlKind::PushButton,
     .left = 621, .top = 127, .width = 221, .height = 30,
     .visible = true, .enabled = true, .tab_stop = true,
     .caption = "\xC2\xED\xC9\xCF\xD2\xBB\xBC\xFC\xBC\xEC\xB2\xE9\xCB\xF9\xD3\xD0\xB7\xD6\xCF\xED"
                "\xCA\xC7\xB7\xF1\xCA\xA7\xD0\xA7\xA3\xBF",  // 马上一键检查所有分享是否失效？
     .on = {.click = Action::CheckShares}},
    {.id = Control::OrderByViews,
     .name = "\xB5\xA5\xD1\xA1\xBF\xF2_\xE4\xAF\xC0\xC0\xC8\xCB\xC6\xF8",  // 单选框_浏览人气
     .kind = ControlKind::RadioButton,
     .left = 240, .top = 127, .width = 70, .height = 30,
     .visible = true, .enabled = true, .tab_stop = true,
     .caption = "\xE4\xAF\xC0\xC0\xC8\xCB\xC6\xF8",  // 浏览人气
     .text_color = kBlack},
    {.id = Control::OrderByTime,
     .name = "\xB5\xA5\xD1\xA1\xBF\xF2_\xB8\xFC\xD0\xC2\xCA\xB1\xBC\xE4",  // 单选框_更新时间
     .kind = ControlKind::RadioButton,
     .left = 159, .top = 127, .width = 70, .height = 30,
     .visible = true, .enabled = true, .tab_stop = true,
     .caption = "\xB8\xFC\xD0\xC2\xCA\xB1\xBC\xE4",  // 更新时间
     .text_color = kBlack},
    {.id = Control::OrderDefault,
     .name = "\xB5\xA5\xD1\xA1\xBF\xF2_\xC4\xAC\xC8\xCF\xD6\xC7\xC4\xDC",  // 单选框_默认智能
     .kind = ControlKind::RadioButton,
     .left = 78, .top = 127, .width = 70, .height = 30,
     .visible = true, .enabled = true, .tab_stop = true,
     .caption = "\xC4\xAC\xC8\xCF\xD6\xC7\xC4\xDC",  // 默认智能
     .text_color = kBlack,
     .selected = true},
    {.id = Control::OrderLabel,
     .name = "\xB1\xEA\xC7\xA9" "2",  // 标签2
     .kind = ControlKind::Label,
     .left = 6, .top = 127, .width = 64, .height = 30,
     .visible = true, .enabled = true, .tab_stop = false,
     .caption = " \xBD\xE1\xB9\xFB\xC5\xC5\xD0\xF2\xA3\xBA",  // " 结果排序："
     .text_color = kBlack},
    {.id = Control::ResultsList,
     .name = "\xB3\xAC\xBC\xB6\xC1\xD0\xB1\xED\xBF\xF2_\xC4\xDA\xC8\xDD",  // 超级列表框_内容
     .kind = ControlKind::ReportList,
     .left = 6, .top = 162, .width = 836, .height = 384,
     .visible = true, .enabled = true, .tab_stop = true,
     .font = FontDefinition{.face = kYaHei, .height = 14, .weight = 400},
     .text_color = kBlack,
     .background = kWhite,
     .accessible_name = "\xCB\xD1\xCB\xF7\xBD\xE1\xB9\xFB",  // 搜索结果
     .accessible_description =  // 双击一行，在浏览器中打开分享页面
         "\xCB\xAB\xBB\xF7\xD2\xBB\xD0\xD0\xA3\xAC\xD4\xDA\xE4\xAF\xC0\xC0\xC6\xF7\xD6\xD0\xB4\xF2"
         "\xBF\xAA\xB7\xD6\xCF\xED\xD2\xB3\xC3\xE6",
     .on = {.double_click = Action::OpenSelectedShare}},
    {.id = Control::Announcement,
     .name = "\xB1\xEA\xC7\xA9_\xB9\xAB\xB8\xE6",  // 标签_公告
     .kind = ControlKind::Label,
     .left = 509, .top = 87, .width = 333, .height = 35,
     .visible = true, .enabled = true, .tab_stop = false,
     .text_color = kBlack,
     .accessible_name = "\xB9\xAB\xB8\xE6"},  // 公告
    {.id = Control::SearchButton,
     .name = "\xCD\xBC\xD0\xCE\xB0\xB4\xC5\xA5_\xCB\xD1\xCB\xF7",  // 图形按钮_搜索
     .kind = ControlKind::PictureButton,
     .left = 404, .top = 86, .width = 91, .height = 35,
     .visible = true, .enabled = true, .tab_stop = false,
     .accessible_name = "\xCB\xD1\xCB\xF7",  // 搜索
     .accessible_description =  // 按关键字搜索分享
         "\xB0\xB4\xB9\xD8\xBC\xFC\xD7\xD6\xCB\xD1\xCB\xF7\xB7\xD6\xCF\xED",
     .pictures = {.normal = "search.jpg", .hover = "search_hover.jpg"},
     .on = {.click = Action::Search}},
    {.id = Control::KeywordBox,
     .name = "\xB9\xD8\xBC\xFC\xD7\xD6\xCB\xD1\xCB\xF7\xBF\xF2",  // 关键字搜索框
     .kind = ControlKind::EditBox,
     .left = 6, .top = 86, .width = 394, .height = 35,
     .visible = true, .enabled = true, .tab_stop = true,
     .caption = "\xC7\xEB\xCA\xE4\xC8\xEB\xB9\xD8\xBC\xFC\xD7\xD6",  // 请输入关键字
     .font = FontDefinition{.face = kYaHei, .height = 19, .weight = 400},
     .text_color = kBlack,
     .background = Rgb{236, 236, 236},
     .accessible_name = "\xCB\xD1\xCB\xF7\xB9\xD8\xBC\xFC\xD7\xD6",  // 搜索关键字
     .accessible_description =  // 输入 2 到 50 字节的关键字，按回车搜索
         "\xCA\xE4\xC8\xEB 2 \xB5\xBD 50 \xD7\xD6\xBD\xDA\xB5\xC4\xB9\xD8\xBC\xFC\xD7\xD6\xA3\xAC"
         "\xB0\xB4\xBB\xD8\xB3\xB5\xCB\xD1\xCB\xF7",
     .on = {.enter = Action::Search, .left_press = Action::ClearKeywordPlaceholder}},
    {.id = Control::FeedbackLink,
     .name = "\xB3\xAC\xBC\xB6\xC1\xB4\xBD\xD3\xBF\xF2" "2",  // 超级链接框2
     .kind = ControlKind::HyperLink,
     .left = 776, .top = 55, .width = 71, .height = 16,
     .visible = true, .enabled = true, .tab_stop = false,
     .caption = "\xC1\xF4\xD1\xD4\xB7\xB4\xC0\xA1[?]",  // 留言反馈[?]
     .link = LinkDefinition{{192, 96, 0}, {51, 153, 255}, kVisited, "/about/book.html"}},
    {.id = Control::WebVersionLink,
     .name = "\xB3\xAC\xBC\xB6\xC1\xB4\xBD\xD3\xBF\xF2" "1",  // 超级链接框1
     .kind = ControlKind::HyperLink,
     .left = 777, .top = 33, .width = 62, .height = 16,
     .visible = true, .enabled = true, .tab_stop = false,
     .caption = "\xC7\xB0\xCD\xF9\xCD\xF8\xD2\xB3\xB0\xE6",  // 前往网页版
     .link = LinkDefinition{{255, 0, 0}, {0, 96, 192}, kVisited, "/?soft"}},
    {.id = Control::CloseButton,
     .name = "\xCD\xBC\xD0\xCE\xB0\xB4\xC5\xA5_\xB9\xD8\xB1\xD5",  // 图形按钮_关闭
     .kind = ControlKind::PictureButton,
     .left = 813, .top = -1, .width = 35, .height = 24,
     .visible = true, .enabled = true, .tab_stop = false,
     .accessible_name = "\xB9\xD8\xB1\xD5",  // 关闭
     .pictures = {.normal = "close.jpg", .hover = "close_hover.jpg", .pressed = "close_hover.jpg"},
     .tooltip = "\xB9\xD8\xB1\xD5",  // 关闭
     .on = {.click = Action::Close}},
    {.id = Control::MinimizeButton,
     .name = "\xCD\xBC\xD0\xCE\xB0\xB4\xC5\xA5_\xD7\xEE\xD0\xA1\xBB\xAF",  // 图形按钮_最小化
     .kind = ControlKind::PictureButton,
     .left = 779, .top = 0, .width = 35, .height = 24,
     .visible = true, .enabled = true, .tab_stop = false,
     .accessible_name = "\xD7\xEE\xD0\xA1\xBB\xAF",  // 最小化
     .pictures = {.normal = "minimize.jpg",
                  .hover = "minimize_hover.jpg",
                  .pressed = "minimize_hover.jpg"},
     .tooltip = "\xD7\xEE\xD0\xA1\xBB\xAF",  // 最小化
     .on = {.click = Action::Minimize}},
    {.id = Control::Banner,
     .name = "\xCD\xBC\xD0\xCE\xB0\xB4\xC5\xA5" "1",  // 图形按钮1
     .kind = ControlKind::PictureButton,
     .left = 2, .top = -2, .width = 846, .height = 80,
     .visible = true, .enabled = false, .tab_stop = false,
     .accessible_name = "Vellix \xBA\xE1\xB7\xF9",  // Vellix 横幅
     .accessible_description =  // Vellix 标志、网盘资源神奇搜索引擎的标语和城市剪影
         "Vellix \xB1\xEA\xD6\xBE\xA1\xA2\xCD\xF8\xC5\xCC\xD7\xCA\xD4\xB4\xC9\xF1\xC6\xE6\xCB\xD1"
         "\xCB\xF7\xD2\xFD\xC7\xE6\xB5\xC4\xB1\xEA\xD3\xEF\xBA\xCD\xB3\xC7\xCA\xD0\xBC\xF4\xD3\xB0",
     .pictures = {.normal = "banner.jpg"}},
}};
// clang-format on

constexpr std::array<ColumnDefinition, 7> kColumns{{
    {"\xC0\xE0\xD0\xCD", 65},  // 类型
    {"\xB1\xEA\xCC\xE2(\xCB\xAB\xBB\xF7\xCC\xF8\xD7\xAA\xB5\xBD\xCF\xC2\xD4\xD8\xD2\xB3)",
     450},                     // 标题(双击跳转到下载页)
    {"\xB4\xF3\xD0\xA1", 80},  // 大小
    {"\xE4\xAF\xC0\xC0", 80},  // 浏览
    {"\xCF\xC2\xD4\xD8", 80},  // 下载
    {"\xD7\xB4\xCC\xAC", 81},  // 状态
    {"url", 0},
}};

// Each control's entry sits at the index of its id.
constexpr bool ids_in_table_order() {
  for (std::size_t i = 0; i < kControls.size(); ++i)
    if (static_cast<std::size_t>(kControls[i].id) != i) return false;
  return true;
}
static_assert(ids_in_table_order());

}  // namespace

const WindowDefinition& main_window_definition() { return kWindow; }

std::string window_caption(const Endpoints& endpoints) {
  std::string_view site = endpoints.web_host;
  if (site.starts_with("http://")) site.remove_prefix(7);
  return std::string(kWindow.caption_prefix) + std::string(site);
}

std::span<const ControlDefinition> window_controls() { return kControls; }

const ControlDefinition& control_definition(Control id) {
  return kControls[static_cast<std::size_t>(id)];
}

std::span<const ColumnDefinition> results_columns() { return kColumns; }

std::string_view picture_description(Picture picture) {
  switch (picture) {
    case Picture::ConnectionProblem:
      // 连接出现问题：可能是您的网络问题、Vellix 网站故障，或程序版本过旧需要升级
      return "\xC1\xAC\xBD\xD3\xB3\xF6\xCF\xD6\xCE\xCA\xCC\xE2\xA3\xBA\xBF\xC9\xC4\xDC\xCA\xC7"
             "\xC4\xFA\xB5\xC4\xCD\xF8\xC2\xE7\xCE\xCA\xCC\xE2\xA1\xA2Vellix \xCD\xF8\xD5\xBE"
             "\xB9\xCA\xD5\xCF\xA3\xAC\xBB\xF2\xB3\xCC\xD0\xF2\xB0\xE6\xB1\xBE\xB9\xFD\xBE\xC9"
             "\xD0\xE8\xD2\xAA\xC9\xFD\xBC\xB6";
    case Picture::NothingFound:
      // 没有找到相关结果：请检查关键字是否有误、太短或太长，或换用更准确、更简单的关键字
      return "\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD\xCF\xE0\xB9\xD8\xBD\xE1\xB9\xFB\xA3\xBA\xC7\xEB"
             "\xBC\xEC\xB2\xE9\xB9\xD8\xBC\xFC\xD7\xD6\xCA\xC7\xB7\xF1\xD3\xD0\xCE\xF3\xA1\xA2"
             "\xCC\xAB\xB6\xCC\xBB\xF2\xCC\xAB\xB3\xA4\xA3\xAC\xBB\xF2\xBB\xBB\xD3\xC3\xB8\xFC"
             "\xD7\xBC\xC8\xB7\xA1\xA2\xB8\xFC\xBC\xF2\xB5\xA5\xB5\xC4\xB9\xD8\xBC\xFC\xD7\xD6";
    case Picture::Loading:
      // 正在加载搜索结果
      return "\xD5\xFD\xD4\xDA\xBC\xD3\xD4\xD8\xCB\xD1\xCB\xF7\xBD\xE1\xB9\xFB";
    case Picture::Checking:
      // 正在检查分享状态
      return "\xD5\xFD\xD4\xDA\xBC\xEC\xB2\xE9\xB7\xD6\xCF\xED\xD7\xB4\xCC\xAC";
  }
  return {};
}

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

void Animation::reset(std::size_t frames) {
  m_frames = frames;
  m_frame = 0;
}

void Animation::set_shown(bool shown) {
  if (shown && !m_shown) m_frame = 0;
  m_shown = shown;
}

void Animation::advance() {
  if (playing()) m_frame = (m_frame + 1) % m_frames;
}

}  // namespace orvane
