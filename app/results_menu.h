#pragma once

class QPoint;

namespace orvane {

class Desktop;
class ResultsList;
struct Program;

// Ties the results list's keys and context menu to the list's commands: Enter opens the
// selected share, Ctrl+C copies its address, and the context menu (a right-click, Shift+F10
// or the Menu key) offers every command with the ones that do not apply greyed out.
void attach_list_commands(ResultsList& list, Program& program, Desktop& desktop);

// Shows the context menu at `global_pos` and runs the chosen command once it has closed.
void show_results_menu(ResultsList& list, Program& program, Desktop& desktop,
                       const QPoint& global_pos);

}  // namespace orvane
