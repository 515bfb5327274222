#include "search/list_commands.h"

#include <string_view>

#include "behaviour/desktop.h"
#include "behaviour/program.h"
#include "behaviour/window_definition.h"
#include "check/share_check.h"
#include "check/share_status.h"
#include "common/codepage.h"
#include "common/whole_file.h"
#include "search/results_fill.h"

namespace orvane {

namespace {

// The six shown columns; the seventh is the page address, not the share id.
constexpr int kShownColumns = 6;
// The list's titles without its hint ("双击跳转到下载页"), and the address's.
constexpr const char* kCsvTitles[] = {
    "\xC0\xE0\xD0\xCD",  // 类型
    "\xB1\xEA\xCC\xE2",  // 标题
    "\xB4\xF3\xD0\xA1",  // 大小
    "\xE4\xAF\xC0\xC0",  // 浏览
    "\xCF\xC2\xD4\xD8",  // 下载
    "\xD7\xB4\xCC\xAC",  // 状态
    "\xC1\xB4\xBD\xD3",  // 链接
};
// 导出列表, 分享列表.csv, CSV 文件 (csv), 所有文件
const SaveDialog kExportDialog{"\xB5\xBC\xB3\xF6\xC1\xD0\xB1\xED",
                               "\xB7\xD6\xCF\xED\xC1\xD0\xB1\xED.csv", "CSV \xCE\xC4\xBC\xFE",
                               "csv", "\xCB\xF9\xD3\xD0\xCE\xC4\xBC\xFE"};
// 无法写入文件，列表没有导出：
constexpr const char* kCannotWrite =
    "\xCE\xDE\xB7\xA8\xD0\xB4\xC8\xEB\xCE\xC4\xBC\xFE\xA3\xAC\xC1\xD0\xB1\xED\xC3\xBB\xD3\xD0"
    "\xB5\xBC\xB3\xF6\xA3\xBA";

struct MenuText {
  ListCommand command;
  const char* text;
};

constexpr MenuText kMenu[] = {
    {ListCommand::OpenShare, "\xB4\xF2\xBF\xAA\xB7\xD6\xCF\xED\xD2\xB3"},  // 打开分享页
    {ListCommand::CopyLink, "\xB8\xB4\xD6\xC6\xC1\xB4\xBD\xD3"},           // 复制链接
    {ListCommand::CopyNormalLinks,
     "\xB8\xB4\xD6\xC6\xC8\xAB\xB2\xBF\xD5\xFD\xB3\xA3\xC1\xB4\xBD\xD3"},  // 复制全部正常链接
    {ListCommand::ExportList, "\xB5\xBC\xB3\xF6\xC1\xD0\xB1\xED\xA1\xAD"},  // 导出列表…
    {ListCommand::StopCheck, "\xCD\xA3\xD6\xB9\xBC\xEC\xB2\xE9"},           // 停止检查
};

std::string row_address(const Program& program, int row) {
  return share_page_address(program.endpoints, program.window.cell(row, kResultsShareIdColumn));
}

bool is_normal(const Window& window, int row) {
  return window.cell(row, kResultsStatusColumn) == share_status_text(ShareStatus::Normal);
}

bool any_normal(const Window& window) {
  for (int row = 0; row < window.row_count(); ++row)
    if (is_normal(window, row)) return true;
  return false;
}

// The list is hidden while a search fills it: nothing in it is there to act on yet.
bool list_usable(const Window& window) { return window.results_visible(); }

bool enabled(const Program& program, ListCommand command) {
  const Window& window = program.window;
  if (!list_usable(window)) return false;
  switch (command) {
    case ListCommand::OpenShare:
    case ListCommand::CopyLink:
      // A row whose id has no address (a dot segment) has nothing to open or copy.
      return window.selected_row() >= 0 && !row_address(program, window.selected_row()).empty();
    case ListCommand::CopyNormalLinks:
      return any_normal(window);
    case ListCommand::ExportList:
      return true;
    case ListCommand::StopCheck:
      return program.check_run != nullptr;
  }
  return false;
}

std::string normal_links(const Program& program) {
  std::string text;
  for (int row = 0; row < program.window.row_count(); ++row) {
    if (!is_normal(program.window, row)) continue;
    const std::string address = row_address(program, row);
    if (address.empty()) continue;
    if (!text.empty()) text += '\n';
    text += address;
  }
  return text;
}

// A spreadsheet runs a cell that starts with one of these as a formula.
bool starts_like_formula(std::string_view cell) {
  return !cell.empty() && std::string_view("=+-@").find(cell.front()) != std::string_view::npos;
}

void append_field(std::string& out, std::string_view utf8) {
  std::string field = starts_like_formula(utf8) ? "'" + std::string(utf8) : std::string(utf8);
  if (field.find_first_of(",\"\r\n") == std::string::npos) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void append_record(std::string& out, const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    append_field(out, fields[i]);
  }
  out += "\r\n";
}

void export_list(Program& program, Desktop& desktop) {
  const std::string path = desktop.choose_save_path(kExportDialog);
  if (path.empty()) return;
  // The list as it is once the file is chosen: a check may have gone on meanwhile.
  if (!write_whole_file(path, results_csv(program.window, program.endpoints)))
    program.window.show_message(kCannotWrite + utf8_to_gbk(path));
}

}  // namespace

std::vector<ListMenuItem> results_menu(const Program& program) {
  std::vector<ListMenuItem> items;
  for (const MenuText& item : kMenu)
    items.push_back({item.command, item.text, enabled(program, item.command)});
  return items;
}

void run_list_command(Program& program, Desktop& desktop, ListCommand command) {
  if (!enabled(program, command)) return;
  switch (command) {
    case ListCommand::OpenShare:
      open_selected_share(program);
      break;
    case ListCommand::CopyLink:
      desktop.copy_text(row_address(program, program.window.selected_row()));
      break;
    case ListCommand::CopyNormalLinks:
      desktop.copy_text(normal_links(program));
      break;
    case ListCommand::ExportList:
      export_list(program, desktop);
      break;
    case ListCommand::StopCheck:
      stop_share_check(program);
      break;
  }
}

std::string results_csv(const Window& window, const Endpoints& endpoints) {
  std::string out = "\xEF\xBB\xBF";
  std::vector<std::string> fields;
  for (const char* title : kCsvTitles) fields.push_back(gbk_to_utf8(title));
  append_record(out, fields);
  for (int row = 0; row < window.row_count(); ++row) {
    fields.clear();
    for (int column = 0; column < kShownColumns; ++column)
      fields.push_back(gbk_to_utf8(window.cell(row, column)));
    fields.push_back(share_page_address(endpoints, window.cell(row, kResultsShareIdColumn)));
    append_record(out, fields);
  }
  return out;
}

}  // namespace orvane
