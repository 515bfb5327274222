/*
 * Carries out the results list's context menu: it lists the items with their enabled state, runs a
 * chosen command, and writes the list out as CSV. The one check in enabled() decides both what the
 * menu greys out and whether run_list_command acts. Every address, whether opened, copied or
 * exported, comes from the share id column through share_page_address. Cells stay GBK in the
 * window and become UTF-8 only in the CSV.
 */
#include "search/list_commands.h"

#include <string_view>

#include "behaviour/desktop.h"
#include "behaviour/program.h"
#include "behaviour/window_definition.h"
#include "check/share_check.h"
#include "check/share_status.h"
#include "common/codepage.h"
#include "common/program_text.h"
#include "common/whole_file.h"
#include "search/results_fill.h"

namespace orvane {

namespace {

// The six shown columns; the seventh is the page address, not the share id.
constexpr int kShownColumns = 6;
// The list's titles without its hint ("双击跳转到下载页"), and the address's.
constexpr ProgramText kCsvTitles[] = {"类型", "标题", "大小", "浏览", "下载", "状态", "链接"};
// The chosen path follows this text, converted from UTF-8 to GBK.
constexpr ProgramText kCannotWrite = "无法写入文件，列表没有导出：";

struct MenuText {
  ListCommand command;
  ProgramText text;
};

// results_menu returns the items in this order.
constexpr MenuText kMenu[] = {
    {ListCommand::OpenShare, "打开分享页"},
    {ListCommand::CopyLink, "复制链接"},
    {ListCommand::CopyNormalLinks, "复制全部正常链接"},
    {ListCommand::ExportList, "导出列表…"},
    {ListCommand::StopCheck, "停止检查"},
};

SaveDialog export_dialog() {
  static constexpr ProgramText kTitle = "导出列表", kName = "分享列表.csv", kFileType = "CSV 文件",
                               kAllFiles = "所有文件";
  return {kTitle.gbk(), kName.gbk(), kFileType.gbk(), "csv", kAllFiles.gbk()};
}

// Empty when the id has a "." or ".." segment.
std::string row_address(const Program& program, int row) {
  return share_page_address(program.endpoints, program.window.cell(row, kResultsShareIdColumn));
}

// An exact match against the normal status text; any other status, or an empty cell, is not
// normal.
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

// While the list is hidden, every command is off, stopping a check included.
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
  // Reached only for a value outside the enumerators.
  return false;
}

// Joins the addresses of normal rows with "\n", with none after the last. Normal rows without an
// address are skipped. Rows normal A, broken, normal B give "A\nB".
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
  // For example, "-3" is written as "'-3", and "3-" is left as it is.
  return !cell.empty() && std::string_view("=+-@").find(cell.front()) != std::string_view::npos;
}

// The apostrophe comes first, so the quoting check sees it. A field with a comma, quote, CR or LF
// is quoted, with inner quotes doubled: a"b,c becomes "a""b,c".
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
  // Every record ends in CR LF, the last one too.
  out += "\r\n";
}

void export_list(Program& program, Desktop& desktop) {
  const std::string path = desktop.choose_save_path(export_dialog());
  // An empty path means the dialog gave no file, and nothing is written.
  if (path.empty()) return;
  // The list as it is once the file is chosen: a check may have gone on meanwhile.
  if (!write_whole_file(path, results_csv(program.window, program.endpoints)))
    program.window.show_message(kCannotWrite.gbk() + utf8_to_gbk(path));
}

}  // namespace

// Disabled items stay in the list; only their flag changes.
std::vector<ListMenuItem> results_menu(const Program& program) {
  std::vector<ListMenuItem> items;
  for (const MenuText& item : kMenu)
    items.push_back({item.command, item.text.gbk(), enabled(program, item.command)});
  return items;
}

// Checking again here covers keys and a menu shown before the state changed. It also makes sure a
// row is selected for CopyLink below.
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
  // The mark tells spreadsheets that would otherwise assume a local code page to read the file as
  // UTF-8.
  std::string out = "\xEF\xBB\xBF";  // UTF-8's byte-order mark
  std::vector<std::string> fields;
  for (const ProgramText& title : kCsvTitles) fields.emplace_back(title.utf8());
  append_record(out, fields);
  for (int row = 0; row < window.row_count(); ++row) {
    fields.clear();
    for (int column = 0; column < kShownColumns; ++column)
      fields.push_back(gbk_to_utf8(window.cell(row, column)));
    // Not converted: share_path percent-encodes every byte of 0x7F or more.
    fields.push_back(share_page_address(endpoints, window.cell(row, kResultsShareIdColumn)));
    append_record(out, fields);
  }
  return out;
}

}  // namespace orvane
