#include "search/results_fill.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "behaviour/program.h"
#include "behaviour/window_definition.h"
#include "common/address.h"
#include "common/program_text.h"
#include "search/search_reply.h"

namespace orvane {

namespace {

constexpr ProgramText kTimes = "次";  // after each count

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// A "." or ".." segment: every client and server resolves it away, percent-encoded or not
// (browsers and nginx read "%2E" as a dot), so no address keeps it in the path.
bool has_dot_segment(std::string_view id) {
  for (std::size_t start = 0; start <= id.size();) {
    const std::size_t end = std::min(id.find('/', start), id.size());
    const std::string_view segment = id.substr(start, end - start);
    if (segment == "." || segment == "..") return true;
    start = end + 1;
  }
  return false;
}

// The id as path segments after "/go/", every byte of it sent: bytes a URL cannot carry raw
// (controls, space, non-ASCII such as GBK, the delimiters browsers treat specially, the
// backslash among them) are percent-encoded, and so are "#" and "?", which would start a
// fragment or a query. A "%" that starts an encoding stays one, in upper case; any other "%"
// is encoded itself. "/" stays: the service's escaped slashes give ids with "\/".
std::string share_path(std::string_view id) {
  std::string out;
  out.reserve(id.size());
  for (std::size_t i = 0; i < id.size(); ++i) {
    const unsigned char b = id[i];
    if (b == '%' && i + 2 < id.size() && is_hex_digit(id[i + 1]) && is_hex_digit(id[i + 2])) {
      out += '%';
      out += upper(id[i + 1]);
      out += upper(id[i + 2]);
      i += 2;
    } else if (b <= 0x20 || b >= 0x7F || b == '%' ||
               std::string_view("\"<>\\^`{|}#?").find(char(b)) != std::string_view::npos) {
      append_percent_encoded(out, b);
    } else {
      out += char(b);
    }
  }
  return out;
}

void add_row(Window& window, const SearchRecord& record) {
  const int row = window.append_row();
  window.set_cell(row, 0, record.file_type);
  window.set_cell(row, 1, record.title);
  window.set_cell(row, 2, record.file_size);
  window.set_cell(row, 3, record.views + kTimes.gbk());
  window.set_cell(row, 4, record.downloads + kTimes.gbk());
  window.set_cell(row, kResultsShareIdColumn, record.share_id);
}

}  // namespace

void fill_results_list(Program& program, SearchReplyReader& records) {
  Window& window = program.window;
  // A scroll bar appears from 18 rows on; the status column makes room for it.
  window.set_status_column_width(records.size() <= 17 ? 81 : 63);
  while (std::optional<SearchRecord> record = records.next()) {
    add_row(window, *record);
    window.pump_events_for(10);
    if (window.closed()) return;
  }
}

std::string share_page_address(const Endpoints& endpoints, std::string_view share_id) {
  if (has_dot_segment(share_id)) return {};
  return endpoints.web_host + "/go/" + share_path(share_id);
}

void open_selected_share(Program& program) {
  Window& window = program.window;
  const std::string share_id = window.cell(window.selected_row(), kResultsShareIdColumn);
  const std::string address = share_page_address(program.endpoints, share_id);
  if (!address.empty()) window.open_in_browser(address);
}

}  // namespace orvane
