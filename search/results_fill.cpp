#include "search/results_fill.h"

#include <optional>
#include <string>
#include <string_view>

#include "behaviour/program.h"
#include "common/browser.h"
#include "search/search_reply.h"

namespace orvane {

namespace {

constexpr const char* kTimes = "\xB4\xCE";  // 次
constexpr int kShareIdColumn = 6;
constexpr char kHex[] = "0123456789ABCDEF";

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

void append_encoded(std::string& out, unsigned char b) {
  out += '%';
  out += kHex[b >> 4];
  out += kHex[b & 0xF];
}

// Bytes a URL cannot carry raw (controls, space, non-ASCII such as GBK, and the few
// delimiters browsers treat specially, the backslash among them) are percent-encoded; a
// "%" that starts no encoding is one itself. The rest stays as sent.
std::string url_safe(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char b = bytes[i];
    if (b == '%' && i + 2 < bytes.size() && is_hex_digit(bytes[i + 1]) &&
        is_hex_digit(bytes[i + 2])) {
      out += '%';
      out += upper(bytes[i + 1]);
      out += upper(bytes[i + 2]);
      i += 2;
    } else if (b <= 0x20 || b >= 0x7F || b == '%' ||
               std::string_view("\"<>\\^`{|}").find(char(b)) != std::string_view::npos) {
      append_encoded(out, b);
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
  window.set_cell(row, 3, record.views + kTimes);
  window.set_cell(row, 4, record.downloads + kTimes);
  window.set_cell(row, kShareIdColumn, record.share_id);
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
  // The id follows "/go/" and carries no byte that ends a path early for a browser (a
  // backslash, a tab or a line break), so the host stays the web host's.
  return endpoints.web_host + "/go/" + url_safe(share_id);
}

void open_selected_share(Program& program) {
  const Window& window = program.window;
  const std::string share_id = window.cell(window.selected_row(), kShareIdColumn);
  open_in_browser(share_page_address(program.endpoints, share_id));
}

}  // namespace orvane
