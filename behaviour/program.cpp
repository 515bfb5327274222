/*
 * Routes each control Action to its handler, and holds the window-created and keyword-press
 * handlers. Every handler takes the Program, through which it reaches the window and the busy
 * flags shared by search and check.
 */
#include "behaviour/program.h"

#include "behaviour/update_notice.h"
#include "check/share_check.h"
#include "search/results_fill.h"
#include "search/search_command.h"

namespace orvane {

void run_action(Program& program, Action action) {
  // The switch has no default, so a compiler can warn when an Action goes unhandled. A value
  // outside the enum does nothing.
  switch (action) {
    case Action::None:
      return;
    case Action::Search:
      search_from_keyword_box(program);
      return;
    case Action::CheckShares:
      check_all_shares(program);
      return;
    case Action::OpenSelectedShare:
      open_selected_share(program);
      return;
    case Action::ClearKeywordPlaceholder:
      clear_keyword_placeholder(program);
      return;
    case Action::Minimize:
      program.window.minimize();
      return;
    case Action::Close:
      program.window.close();
      return;
  }
}

void on_window_created(Program& program) {
  program.window.set_results_visible(false);
  show_update_notice(program);
}

void clear_keyword_placeholder(Program& program) {
  // The GBK bytes must match the placeholder exactly, so any edit, even an added space, keeps the
  // text. {} passes an empty string, which set_keyword_text clears undoably.
  if (program.window.keyword_text() == kKeywordPlaceholder.gbk())
    program.window.set_keyword_text({});
}

}  // namespace orvane
