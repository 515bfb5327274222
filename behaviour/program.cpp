#include "behaviour/program.h"

#include "behaviour/update_notice.h"

namespace orvane {

void on_window_created(Program& program) {
  program.window.set_results_visible(false);
  show_update_notice(program);
}

void clear_keyword_placeholder(Program& program) {
  if (program.window.keyword_text() == kKeywordPlaceholder.gbk())
    program.window.set_keyword_text({});
}

}  // namespace orvane
