#include "behaviour/program.h"

#include <string_view>

#include "behaviour/update_notice.h"

namespace orvane {

namespace {

constexpr std::string_view kPlaceholder =
    "\xC7\xEB\xCA\xE4\xC8\xEB\xB9\xD8\xBC\xFC\xD7\xD6";  // 请输入关键字

}  // namespace

void on_window_created(Program& program) {
  program.window.set_results_visible(false);
  show_update_notice(program);
}

void clear_keyword_placeholder(Program& program) {
  if (program.window.keyword_text() == kPlaceholder) program.window.set_keyword_text({});
}

}  // namespace orvane
