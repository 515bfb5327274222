#include "search/search_command.h"

#include <string_view>
#include <utility>

#include "behaviour/program.h"
#include "behaviour/window_definition.h"
#include "common/codepage.h"
#include "common/fetch.h"
#include "common/gbk_text.h"
#include "common/markers.h"
#include "common/program_text.h"
#include "search/results_fill.h"
#include "search/search_reply.h"

namespace orvane {

namespace {

constexpr std::string_view kXhtmlNamespace = "http://www.w3.org/1999/xhtml";
constexpr std::size_t kShortestKeyword = 2;
constexpr std::size_t kLongestKeyword = 50;

constexpr ProgramText kEmptyKeyword = "搜索关键字不能为空";
constexpr ProgramText kKeywordTooShort = "你搜索的关键字太短了吧？";
constexpr ProgramText kKeywordTooLong = "你搜索的关键字太长了吧？";
constexpr ProgramText kKeywordRefused = "你搜索的关键字太短或太长了吧？";
constexpr ProgramText kCheckRunning = "检查分享中，请稍等一会再搜索。";

std::string remove_forbidden_texts(std::string keyword) {
  for (std::string_view forbidden : {"<", ">", "0x", "&", "'"})
    keyword = replace_all(keyword, forbidden, "");
  return keyword;
}

// The message that refuses the keyword, or null when it is acceptable.
const ProgramText* keyword_problem(const std::string& keyword) {
  if (keyword.empty() || keyword == kKeywordPlaceholder.gbk()) return &kEmptyKeyword;
  if (keyword.size() < kShortestKeyword) return &kKeywordTooShort;
  if (keyword.size() > kLongestKeyword) return &kKeywordTooLong;
  return nullptr;
}

// The last selected radio button wins; none selected leaves the default order.
std::string order_suffix(const Window& window) {
  std::string suffix;
  if (window.order_selected(OrderButton::Default)) suffix = "";
  if (window.order_selected(OrderButton::ByUpdateTime)) suffix = "&order=1";
  if (window.order_selected(OrderButton::ByViews)) suffix = "&order=2";
  return suffix;
}

void show_picture(Window& window, Picture picture, int width, int height) {
  window.set_message_picture_visible(true);
  window.set_message_picture(picture);
  window.set_message_picture_size(width, height);
}

void finish_search(Program& program) {
  Window& window = program.window;
  program.searching = false;
  window.set_check_enabled(true);
  // The caption the button was created with, which a check changes while it runs.
  window.set_check_caption(control_definition(Control::CheckButton).caption.gbk());
  window.set_results_visible(true);
  window.set_message_picture_visible(false);
  window.set_search_enabled(true);
}

}  // namespace

void search_from_keyword_box(Program& program) {
  // While the list fills, the search button is disabled; Enter is ignored then too, so
  // no second search can start inside the first.
  if (!program.window.search_enabled()) return;
  run_search(program, trim_spaces(program.window.keyword_text()));
}

void run_search(Program& program, std::string keyword) {
  Window& window = program.window;
  if (program.checking) {
    window.show_message(kCheckRunning.gbk());
    return;
  }
  keyword = remove_forbidden_texts(std::move(keyword));
  if (const ProgramText* problem = keyword_problem(keyword)) {
    window.show_message(problem->gbk());
    return;
  }
  const std::string suffix = order_suffix(window);

  program.searching = true;
  window.set_results_visible(false);

  const std::string address =
      program.endpoints.api_host + "/s/?kw=" + percent_encode(gbk_to_utf8(keyword)) + suffix;
  FetchResult answer = fetch_page(address);
  std::string reply = std::move(answer.text);

  if (reply.empty()) {
    show_picture(window, Picture::ConnectionProblem, 500, 150);
    return;
  }
  if (reply == "empty") {
    show_picture(window, Picture::NothingFound, 500, 150);
    return;
  }
  if (find_text(reply, kXhtmlNamespace) >= 1) {
    window.show_message(kKeywordRefused.gbk());
    return;
  }
  // Any other error status is a page of the service's, a gateway's or a proxy's, never
  // records. A 2xx reply cut short still shows the records that came whole.
  if (!success_status(answer.status)) {
    show_picture(window, Picture::ConnectionProblem, 500, 150);
    return;
  }

  // Pieces none of which is a record are someone else's page: a captive portal's login,
  // a maintenance notice, a proxy's error page sent as 200. Its CSS and script braces are
  // no rows. A reply with no piece at all is still an empty list.
  SearchReplyReader records(std::move(reply));
  if (records.size() > 0 && !records.has_record()) {
    show_picture(window, Picture::ConnectionProblem, 500, 150);
    return;
  }

  window.delete_all_rows();
  window.set_search_enabled(false);
  show_picture(window, Picture::Loading, 146, 95);

  fill_results_list(program, records);
  if (window.closed()) return;
  finish_search(program);
}

}  // namespace orvane
