#pragma once

#include <string>
#include <string_view>

namespace orvane {

struct Endpoints;
struct Program;
class SearchReplyReader;

// Appends one row per record, decoding each just before its row, with a 10 ms pause
// that keeps the window answering after every row. Stops once the window is closed.
void fill_results_list(Program& program, SearchReplyReader& records);

// The share page of `share_id` (GBK, as listed): the web host's "/go/" and the id, with
// every byte a browser would not take raw percent-encoded ("#" and "?" among them) and every
// percent-encoding in upper case. Every byte of the id stays in the path on the web host. The
// empty text for an id with a "." or ".." segment: clients and servers resolve those away,
// encoded or not, so no address shows that share (the check counts it "未知" unasked, the
// double-click opens nothing). The empty id gives "/go/" alone.
std::string share_page_address(const Endpoints& endpoints, std::string_view share_id);

// Double-click on the results list: opens the share page of the first selected row's
// share id (no row: the empty id) in the default browser; nothing when it has no address.
void open_selected_share(Program& program);

}  // namespace orvane
