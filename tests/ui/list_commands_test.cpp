// The list's commands through the real window: Enter, Ctrl+C, the context menu by pointer
// and by keyboard, the clipboard, a save into a temporary folder and stopping a check.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

#include "app/desktop.h"
#include "app/picture_box.h"
#include "app/results_list.h"
#include "app/wrap_button.h"
#include "behaviour/program.h"
#include "search/list_commands.h"
#include "search/results_fill.h"
#include "tests/ui/window_fixture.h"

using namespace orvane;
using namespace orvane::test;

namespace {

const std::string kNormal = "\xD5\xFD\xB3\xA3";  // 正常

// Fills column 1 with a title of "t" plus the id and column 6 with the id; the same id may repeat,
// as the keyboard menu cases do with "x". The list is shown so that visualItemRect gives real
// rectangles for the clicks that follow.
void add_rows(MainWindow& window, const std::vector<std::string>& ids) {
  ResultsList* list = window.results_list();
  for (const std::string& id : ids) {
    const int row = list->append_row();
    list->set_cell(row, 1, "t" + id);
    list->set_cell(row, 6, id);
  }
  list->show();
}

// Makes the row both current and selected, so a command that reads either the current item or the
// selection finds the same row.
void select_row(ResultsList* list, int row) {
  list->setCurrentItem(list->topLevelItem(row));
  list->topLevelItem(row)->setSelected(true);
}

// The expected address comes from the program's own share_page_address over the window's
// endpoints. Comparisons therefore follow whatever encoding the program chooses instead of a
// hand-written URL.
QString address(const MainWindow& w, const std::string& id) {
  return QString::fromStdString(share_page_address(w.endpoints(), id));
}

// The menu as it was seen: each item's text, with "-" before a disabled one.
struct MenuSeen {
  // In menu order; an enabled item gets an empty prefix, so only disabled ones carry the "-".
  QStringList items;
  // The popup's position from menu->pos(), compared against global coordinates in
  // keyboard_menu_states.
  QPoint at;
};

// Runs `open`, which opens the context menu; once it shows, reads it and clicks `choose`
// (nothing chosen: Escape).
MenuSeen through_menu(const std::function<void()>& open, const QString& choose = {}) {
  // The poll is started before open() and does its work while open() has not yet returned. The
  // menu's reads below rely on open() coming back only after the menu has closed.
  MenuSeen seen;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // No popup yet: wait for the next 10 ms tick.
    if (menu == nullptr) return;
    // Stopped on first sight, so one menu is read once even if the click or Escape takes more
    // ticks to close it.
    poll.stop();
    seen.at = menu->pos();
    QAction* target = nullptr;
    for (QAction* action : menu->actions()) {
      seen.items << (action->isEnabled() ? "" : "-") + action->text();
      if (action->text() == choose) target = action;
    }
    // If `choose` is empty or matches no item, Escape closes the menu with nothing chosen; if two
    // items share the text, the last one is clicked.
    if (target != nullptr)
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(target).center());
    else
      QTest::keyClick(menu, Qt::Key_Escape);
  });
  poll.start(10);
  open();
  return seen;
}

void right_click_row(ResultsList* list, int row) {
  const QPoint at = list->visualItemRect(list->topLevelItem(row)).center();
  QTest::mousePress(list->viewport(), Qt::RightButton, {}, at);
  QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, at);
  // The press and release select the row as a real right-click would, and the context-menu event
  // is then delivered to the viewport separately by sendEvent.
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
  QApplication::sendEvent(list->viewport(), &event);
}

// Answers the save dialog with `path` once it has checked how the dialog was set up.
struct DialogSeen {
  // Counts across calls: tests reuse one DialogSeen for a second export and expect 2.
  int shown = 0;
  bool asks_before_replacing = false;
  bool saves = false;
  // The file name of the dialog's first selected file, or empty if it has none.
  QString suggested;
};

void answer_save_dialog(const QString& path, DialogSeen* seen) {
  // The hook keeps the `seen` pointer, so the DialogSeen must outlive every dialog the hook
  // answers; cleanup() removes the hook after each test.
  set_save_dialog_answer([=](QFileDialog& dialog) {
    ++seen->shown;
    seen->asks_before_replacing = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
    seen->saves = dialog.acceptMode() == QFileDialog::AcceptSave;
    seen->suggested = QFileInfo(dialog.selectedFiles().value(0)).fileName();
    // An empty path stands for the user cancelling.
    if (path.isEmpty()) return int(QDialog::Rejected);
    dialog.selectFile(path);
    return int(QDialog::Accepted);
  });
}

}  // namespace

class ListCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void enter_opens_the_selected_share_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Keypad Enter is sent with KeypadModifier, as a real keypad press arrives.
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
  }

  void enter_opens_the_selected_share() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    WindowFixture f;
    MainWindow& w = f.start();
    add_rows(w, {"a", "b"});
    ResultsList* list = w.results_list();
    list->setFocus();
    QTest::keyClick(list, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // The list has focus but no row selected, so the key must open nothing; selecting row 1 then
    // opens exactly the address for "b".
    QVERIFY(f.browser.urls.isEmpty());  // no row selected: nothing to open
    select_row(list, 1);
    QTest::keyClick(list, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(f.browser.urls.size(), 1);
    QCOMPARE(f.browser.urls[0].toString(QUrl::FullyEncoded), address(w, "b"));
  }

  void ctrl_c_copies_the_link_as_plain_text() {
    WindowFixture f;
    MainWindow& w = f.start();
    add_rows(w, {"a", "b"});
    // Seeding the clipboard shows that Ctrl+C with no selection leaves it untouched rather than
    // clearing it.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(w.results_list(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    select_row(w.results_list(), 0);
    QTest::keyClick(w.results_list(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), address(w, "a"));
    // Only a plain-text format is offered.
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{"text/plain"});
  }

  void right_click_selects_its_row_and_shows_the_menu() {
    WindowFixture f;
    MainWindow& w = f.start();
    add_rows(w, {"a", "b", "c"});
    ResultsList* list = w.results_list();
    // Only row 2 is marked normal, so the copy-all item must copy just the address for "c". The
    // stop item is expected disabled since no check is running.
    list->set_cell(2, 5, kNormal);
    const MenuSeen seen = through_menu([&] { right_click_row(list, 1); }, "复制链接");
    QCOMPARE(seen.items,
             (QStringList{"打开分享页", "复制链接", "复制全部正常链接", "导出列表…", "-停止检查"}));
    // The right-click alone moved the selection to row 1 before the copy ran.
    QCOMPARE(list->first_selected_row(), 1);
    QCOMPARE(QGuiApplication::clipboard()->text(), address(w, "b"));

    through_menu([&] { right_click_row(list, 0); }, "复制全部正常链接");
    QCOMPARE(QGuiApplication::clipboard()->text(), address(w, "c"));
  }

  void keyboard_menu_states_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("selected");
    // True sends a keyboard-reason context-menu event directly, standing in for the Menu key.
    QTest::addColumn<bool>("menu_key");  // else Shift+F10
    QTest::addColumn<QStringList>("items");
    QTest::newRow("empty list, Shift+F10")
        << 0 << -1 << false
        << QStringList{"-打开分享页", "-复制链接", "-复制全部正常链接", "导出列表…", "-停止检查"};
    QTest::newRow("no selection, Menu key")
        << 2 << -1 << true
        << QStringList{"-打开分享页", "-复制链接", "-复制全部正常链接", "导出列表…", "-停止检查"};
    QTest::newRow("selected, Shift+F10")
        << 2 << 1 << false
        << QStringList{"打开分享页", "复制链接", "-复制全部正常链接", "导出列表…", "-停止检查"};
  }

  void keyboard_menu_states() {
    QFETCH(int, rows);
    QFETCH(int, selected);
    QFETCH(bool, menu_key);
    QFETCH(QStringList, items);
    WindowFixture f;
    MainWindow& w = f.start();
    add_rows(w, std::vector<std::string>(std::size_t(rows), "x"));
    ResultsList* list = w.results_list();
    if (selected >= 0) select_row(list, selected);
    list->setFocus();
    const MenuSeen seen = through_menu([&] {
      if (menu_key) {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0),
                                list->mapToGlobal(QPoint()));
        QApplication::sendEvent(list, &event);
      } else {
        QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
      }
    });
    QCOMPARE(seen.items, items);
    // Under the selected row, or at the list's top (the screen keeps it from the left edge).
    const QRect row =
        selected >= 0 ? list->visualItemRect(list->topLevelItem(selected)) : QRect(0, 0, 1, 1);
    // Only y is compared; x may be moved by the screen, as the comment above says.
    QCOMPARE(seen.at.y(),
             list->viewport()->mapToGlobal(selected >= 0 ? row.bottomLeft() : QPoint()).y());
  }

  // Runs after every test function, so a later dialog is never answered by a hook pointing at a
  // destroyed DialogSeen.
  void cleanup() { set_save_dialog_answer({}); }

  void export_saves_the_csv_into_the_chosen_file() {
    WindowFixture f;
    MainWindow& w = f.start();
    add_rows(w, {"a", "b"});
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A non-ASCII file name checks that the chosen path reaches the file as given.
    const QString path = folder.filePath(QStringLiteral("结果.csv"));
    DialogSeen seen;
    answer_save_dialog(path, &seen);
    through_menu([&] { right_click_row(w.results_list(), 0); }, "导出列表…");
    QCOMPARE(seen.shown, 1);
    QVERIFY(seen.saves);
    QVERIFY(seen.asks_before_replacing);
    QCOMPARE(seen.suggested, QStringLiteral("分享列表.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file must hold exactly what results_csv makes from the program's current list and
    // endpoints.
    QCOMPARE(file.readAll().toStdString(), results_csv(w.program().window, w.endpoints()));
    QVERIFY(f.messages.isEmpty());

    // Cancelled: the file stays as it was.
    file.close();
    // Changing a cell before the cancelled export shows that nothing was written: any new write
    // would contain "changed".
    w.results_list()->set_cell(0, 1, "changed");
    answer_save_dialog({}, &seen);
    through_menu([&] { right_click_row(w.results_list(), 0); }, "导出列表…");
    QCOMPARE(seen.shown, 2);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("changed"));
  }

  void export_into_a_folder_that_cannot_take_it_says_so() {
    WindowFixture f;
    MainWindow& w = f.start();
    add_rows(w, {"a"});
    QTemporaryDir folder;
    DialogSeen seen;
    // The subfolder "gone" is never created, so the write fails inside a valid temporary folder.
    answer_save_dialog(folder.filePath(QStringLiteral("gone/list.csv")), &seen);
    through_menu([&] { right_click_row(w.results_list(), 0); }, "导出列表…");
    QCOMPARE(f.messages.size(), 1);
    QVERIFY(f.messages[0].startsWith(QStringLiteral("无法写入文件，列表没有导出：")));
    // The failed export reports one message and leaves the list as it was.
    QCOMPARE(w.results_list()->row_count(), 1);
  }

  void stop_from_the_menu_ends_the_check_after_its_row() {
    WindowFixture f;
    // All three pages answer, so any rows that were checked would show as normal.
    f.server.on("/go/a", Reply::ok("alive"));
    f.server.on("/go/b", Reply::ok("alive"));
    f.server.on("/go/c", Reply::ok("alive"));
    MainWindow& w = f.start();
    add_rows(w, {"a", "b", "c"});
    MenuSeen seen;
    // Inside the first row's wait.
    QTimer::singleShot(300, &w, [&] {
      seen = through_menu([&] { right_click_row(w.results_list(), 2); }, "停止检查");
    });
    w.check_button()->click();
    QCOMPARE(seen.items.last(), QStringLiteral("停止检查"));
    // One request in all: the stop let the first row finish and kept the other two from being
    // fetched.
    QCOMPARE(f.requests_to("/go/a").size() + f.requests_to("/go/b").size() +
                 f.requests_to("/go/c").size(),
             std::size_t(1));
    QCOMPARE(w.check_button()->text(), QStringLiteral("正常：1，失效：0，未知：0"));
    QVERIFY(w.check_button()->isEnabled());
    QVERIFY(!w.check_picture()->isVisible());
    QVERIFY(!w.program().checking);
    QCOMPARE(w.results_list()->cell(0, 5), kNormal);
    QCOMPARE(w.results_list()->cell(1, 5), std::string());
    QCOMPARE(w.results_list()->cell(2, 5), std::string());
    // Waiting past the stopped run's pause shows that no late request or count change follows.
    QTest::qWait(1200);  // the stopped run's wait ends without a word
    QCOMPARE(f.requests_to("/go/a").size() + f.requests_to("/go/b").size() +
                 f.requests_to("/go/c").size(),
             std::size_t(1));
    QCOMPARE(w.check_button()->text(), QStringLiteral("正常：1，失效：0，未知：0"));
  }
};

QTEST_MAIN(ListCommandsTest)
#include "list_commands_test.moc"
