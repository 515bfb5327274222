/*
 * Connects the results list's Enter, copy and menu signals to the list commands, and builds the
 * context menu from the items results_menu returns. Each action carries its command's number as
 * data. Once the menu's exec has returned, that number is cast back to ListCommand and run.
 */
#include "app/results_menu.h"

#include <QAction>
#include <QMenu>
#include <QPoint>

#include "app/results_list.h"
#include "app/text.h"
#include "common/codepage.h"
#include "search/list_commands.h"

namespace orvane {

void attach_list_commands(ResultsList& list, Program& program, Desktop& desktop) {
  // The lambdas reach program, desktop and list by reference, so program and desktop must stay
  // alive as long as the list. The list is also each connection's context, so the connections end
  // with it.
  QObject::connect(&list, &ResultsList::open_requested, &list,
                   [&] { run_list_command(program, desktop, ListCommand::OpenShare); });
  QObject::connect(&list, &ResultsList::copy_requested, &list,
                   [&] { run_list_command(program, desktop, ListCommand::CopyLink); });
  QObject::connect(&list, &ResultsList::menu_requested, &list, [&](const QPoint& global_pos) {
    show_results_menu(list, program, desktop, global_pos);
  });
}

void show_results_menu(ResultsList& list, Program& program, Desktop& desktop,
                       const QPoint& global_pos) {
  QMenu menu(&list);
  menu.setObjectName(QStringLiteral("results_menu"));
  menu.setAccessibleName(QStringLiteral("结果列表菜单"));
  for (const ListMenuItem& item : results_menu(program)) {
    QAction* action = menu.addAction(qt_text(item.text));
    action->setEnabled(item.enabled);
    // The command travels as an int inside the action's QVariant and is cast back once a choice is
    // made.
    action->setData(static_cast<int>(item.command));
  }
  // exec runs a nested event loop until the menu closes. It returns null when nothing was chosen
  // (Escape or a click outside), and a disabled action cannot be chosen.
  const QAction* chosen = menu.exec(global_pos);
  if (chosen == nullptr) return;
  // The menu has closed: a command that opens a dialog or waits does so without it.
  const auto command = static_cast<ListCommand>(chosen->data().toInt());
  run_list_command(program, desktop, command);
}

}  // namespace orvane
