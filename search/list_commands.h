#pragma once

#include <string>
#include <vector>

// What a user does with the results list next, beside the double-click: the context menu's
// commands, which the front ends also bind to keys (Enter opens, Ctrl+C copies the link).

namespace orvane {

class Desktop;
class Window;
struct Endpoints;
struct Program;

enum class ListCommand {
  OpenShare,        // 打开分享页
  CopyLink,         // 复制链接
  CopyNormalLinks,  // 复制全部正常链接
  ExportList,       // 导出列表…
  StopCheck,        // 停止检查
};

struct ListMenuItem {
  ListCommand command{};
  std::string text;  // GBK
  bool enabled = false;
};

// The context menu as it stands now, in its order. Items that do not apply are disabled,
// never left out: no selection disables opening and copying the link; no "正常" row
// disables copying the normal links; only a running check enables stopping it.
std::vector<ListMenuItem> results_menu(const Program& program);

// Runs `command` if it is enabled now; a disabled one does nothing (a key that reaches a
// command the menu would grey out). Messages go through the window, the clipboard and the
// save dialog through `desktop`.
void run_list_command(Program& program, Desktop& desktop, ListCommand command);

// The whole list as CSV: UTF-8 with a byte-order mark, lines ending in CR LF, a title row
// (类型, 标题, 大小, 浏览, 下载, 状态, 链接), then each row's six shown cells and its share
// page address. Fields are quoted as RFC 4180 says where they need it; a cell a
// spreadsheet would run as a formula (starting with = + - @) gets a leading apostrophe.
std::string results_csv(const Window& window, const Endpoints& endpoints);

}  // namespace orvane
