#pragma once

#include <string>

#include "behaviour/window.h"
#include "common/program_text.h"

namespace orvane {

struct ShareCheckRun;

// What the keyword box shows until the first press in it; a search for it is a search for nothing.
inline constexpr ProgramText kKeywordPlaceholder = "请输入关键字";

// The two hosts of the search service, each a base address such as
// "http://127.0.0.1:8080" (no trailing slash).
struct Endpoints {
  std::string api_host;
  std::string web_host;
};

// The program's state beside its window: the hosts and the two busy flags that keep the
// search and the share check from running into each other. One per window; no globals.
struct Program {
  Window& window;
  Endpoints endpoints;
  bool searching = false;  // set by the search, read by the share check
  bool checking = false;   // set by the share check, read by the search
  // The running share check, which 停止检查 ends; null while none runs.
  ShareCheckRun* check_run = nullptr;
};

// What a control's event starts (the window definition says which event runs which).
enum class Action {
  None,
  Search,                   // search with the keyword box's text
  CheckShares,              // check every listed share's status
  OpenSelectedShare,        // open the selected row's share page in the browser
  ClearKeywordPlaceholder,  // empty the keyword box while it shows the placeholder
  Minimize,
  Close,
};

// Runs the handler of `action`: the one place a front end's events reach the behaviour.
void run_action(Program& program, Action action);

// The window's created handler: hides the results list, then shows the update notice.
// The front end shows the window afterwards unless it closed meanwhile.
void on_window_created(Program& program);

// Left-button press in the keyword box: empties it while it shows the placeholder.
void clear_keyword_placeholder(Program& program);

}  // namespace orvane
