// The search from the keyword to the filled list, against a scripted loopback service.
#include <QElapsedTimer>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include "app/assets.h"
#include "app/keyword_edit.h"
#include "app/picture_box.h"
#include "app/picture_button.h"
#include "app/results_list.h"
#include "app/wrap_button.h"
#include "search/results_fill.h"
#include "search/search_command.h"
#include "tests/ui/window_fixture.h"

using namespace orvane;
using namespace orvane::test;

namespace {

void select_order(MainWindow& window, int order) {
  QRadioButton* buttons[] = {window.order_default(), window.order_by_time(),
                             window.order_by_views()};
  if (order < 0) {
    // Auto-exclusivity is switched off first because Qt will not uncheck an auto-exclusive radio
    // button through setChecked(false). Without it, the button the window starts with stays
    // checked, and the "none selected" row would test the default order instead.
    for (QRadioButton* b : buttons) b->setAutoExclusive(false), b->setChecked(false);
    return;
  }
  // Here order must be 0, 1 or 2, indexing the buttons in the order default, by time, by views;
  // that index is what reaches the search as its order.
  buttons[order]->setChecked(true);
}

}  // namespace

// Each *_data slot adds the rows that its test function of the same name reads with QFETCH, so the
// test body runs once for each row.
class SearchCommandTest : public QObject {
  Q_OBJECT

 private slots:
  void order_buttons_choose_the_order_data();
  void order_buttons_choose_the_order();
  void keyword_box_trims_and_any_enter_searches();
  void outcomes_that_stop_early_data();
  void outcomes_that_stop_early();
  void rows_hold_the_records_byte_for_byte();
  void status_column_narrows_in_the_list();
  void enter_is_ignored_while_the_list_fills();
  void double_click_opens_share_page_data();
  void double_click_opens_share_page();
  void share_id_cannot_leave_web_host_data();
  void share_id_cannot_leave_web_host();
  void closing_during_fill_stops_it();
};

// Which radio button is selected reaches the search as its order; what the keyword becomes in
// the address is the search's own (the behaviour suite's table).
void SearchCommandTest::order_buttons_choose_the_order_data() {
  QTest::addColumn<int>("order");  // -1: no radio button selected
  QTest::addColumn<QString>("target");
  // The keyword "ab" is sent with every byte percent-encoded, %61%62. An order parameter is added
  // only for orders 1 and 2.
  QTest::newRow("default") << 0 << "/s/?kw=%61%62";
  QTest::newRow("by time") << 1 << "/s/?kw=%61%62&order=1";
  QTest::newRow("by views") << 2 << "/s/?kw=%61%62&order=2";
  // With no button checked, the request is the same as the default one, with no order parameter.
  QTest::newRow("none selected") << -1 << "/s/?kw=%61%62";
}

void SearchCommandTest::order_buttons_choose_the_order() {
  QFETCH(int, order);
  QFETCH(QString, target);
  WindowFixture f;
  f.server.on("/s/", Reply::ok("empty"));
  MainWindow& w = f.start();
  select_order(w, order);
  run_search(w.program(), "ab");
  const auto searches = f.requests_to("/s/");
  QCOMPARE(searches.size(), std::size_t{1});
  QCOMPARE(QString::fromStdString(searches[0].target), target);
  QVERIFY(f.messages.isEmpty());
}

void SearchCommandTest::keyword_box_trims_and_any_enter_searches() {
  WindowFixture f;
  f.server.on("/s/", Reply::ok("empty"));
  MainWindow& w = f.start();
  // The text has an ASCII space in front and an ideographic space (U+3000) at the end. Both are
  // trimmed from the keyword that is sent, while the inner space is kept and goes out as %20.
  w.keyword_box()->setText(QStringLiteral(" a b　"));
  // Shift+Return and then Ctrl with the keypad Enter: each press starts its own search, whatever
  // the modifier, which gives the two requests counted below.
  QTest::keyClick(w.keyword_box(), Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClick(w.keyword_box(), Qt::Key_Enter, Qt::ControlModifier);
  const auto searches = f.requests_to("/s/");
  QCOMPARE(searches.size(), std::size_t{2});
  for (const Request& r : searches) QCOMPARE(r.target, std::string("/s/?kw=%61%20%62"));
  // The trimming is applied only to the keyword that is sent; the box keeps the text exactly as it
  // was typed.
  QCOMPARE(w.keyword_box()->text(), QStringLiteral(" a b　"));
}

void SearchCommandTest::outcomes_that_stop_early_data() {
  QTest::addColumn<QByteArray>("reply");
  QTest::addColumn<QString>("picture");  // empty: the picture box stays untouched
  QTest::addColumn<QString>("message");
  // Each row sets up a different early stop. An empty body shows the connection picture with no
  // message. The literal body "empty" shows the nothing-found picture. An XHTML page leaves the
  // picture box alone and shows a message box instead.
  QTest::newRow("empty body") << QByteArray() << "connection_problem.jpg" << QString();
  QTest::newRow("nothing found") << QByteArray("empty") << "nothing_found.jpg" << QString();
  QTest::newRow("refused keyword")
      << QByteArray("<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>no</body></html>")
      << QString() << QStringLiteral("你搜索的关键字太短或太长了吧？");
}

void SearchCommandTest::outcomes_that_stop_early() {
  QFETCH(QByteArray, reply);
  QFETCH(QString, picture);
  QFETCH(QString, message);
  WindowFixture f;
  f.server.on("/s/", Reply::ok(reply.toStdString()));
  MainWindow& w = f.start();
  run_search(w.program(), "ab");
  PictureBox* box = w.message_picture();
  if (picture.isEmpty()) {
    QVERIFY(!box->isVisible());
    QVERIFY(box->picture_bytes().isEmpty());
  } else {
    QVERIFY(box->isVisible());
    QCOMPARE(box->picture_bytes(), asset_bytes(picture.toLatin1().constData()));
    // The picture is shown at one fixed place in the window, whichever of the two pictures it is.
    QCOMPARE(box->geometry(), QRect(156, 213, 500, 150));
  }
  QCOMPARE(f.messages, message.isEmpty() ? QStringList{} : QStringList{message});
  QVERIFY(w.program().searching);  // an early stop leaves it set
  // None of the early stops shows the list, and each one enables the search button again.
  QVERIFY(!w.results_list()->isVisible());
  QVERIFY(w.search_button()->isEnabled());
}

void SearchCommandTest::rows_hold_the_records_byte_for_byte() {
  WindowFixture f;
  // Title sent escaped, file type with %u, a raw GBK share id, empty counts.
  const std::string reply =
      "[" + record_json("\\u4e2d\\u6587 book", "%u538b%u7f29", "12M", "7", "", "s\xD6\xD0x") + "," +
      record_json("plain", "rar", "1K", "", "3", "s2") + "]";
  f.server.on("/s/", Reply::ok(reply));
  MainWindow& w = f.start();
  w.check_button()->setText(QStringLiteral("正常：1，失效：0，未知：0"));
  run_search(w.program(), "ab");
  ResultsList* list = w.results_list();
  QCOMPARE(list->row_count(), 2);
  // Columns run: file type, title, size, the two counts, status, share id. Each count gets the
  // same two-byte suffix, even when it is empty, so "7" becomes "7" plus the suffix and "" becomes
  // the suffix alone.
  const std::vector<std::vector<std::string>> expected = {
      {"\xD1\xB9\xCB\xF5", "\xD6\xD0\xCE\xC4 book", "12M", "7\xB4\xCE", "\xB4\xCE", "",
       "s\xD6\xD0x"},
      {"rar", "plain", "1K", "\xB4\xCE", "3\xB4\xCE", "", "s2"}};
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 7; ++column)
      QCOMPARE(list->cell(row, column), expected[row][column]);
  // The item's displayed text is the decoded title, while cell() returns the stored bytes.
  QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("中文 book"));
  // The finish.
  QVERIFY(!w.program().searching);
  QVERIFY(list->isVisible());
  QVERIFY(!w.message_picture()->isVisible());
  QVERIFY(w.search_button()->isEnabled());
  QVERIFY(w.check_button()->isEnabled());
  QCOMPARE(w.check_button()->text(), QStringLiteral("马上一键检查所有分享是否失效？"));
}

// The width the fill chooses (the behaviour suite's table) is the list's fifth column's.
void SearchCommandTest::status_column_narrows_in_the_list() {
  WindowFixture f;
  f.server.on("/s/", Reply::ok(reply_of(18)));
  MainWindow& w = f.start();
  run_search(w.program(), "ab");
  QCOMPARE(w.results_list()->row_count(), 18);
  // Index 5 is the status column. Its width is set by the fill, and here that width depends on the
  // 18 rows.
  QCOMPARE(w.results_list()->columnWidth(5), 63);
}

void SearchCommandTest::enter_is_ignored_while_the_list_fills() {
  WindowFixture f;
  f.server.on("/s/", Reply::ok(reply_of(40)));
  MainWindow& w = f.start();
  w.keyword_box()->setText("ab");
  int presses = 0;
  bool loading_shown = false;
  QTimer storm;
  // The timer can fire during search_from_keyword_box only because the fill spins the event loop.
  // The searching flag keeps the presses inside the fill window.
  QObject::connect(&storm, &QTimer::timeout, [&] {
    if (!w.program().searching) return;
    // The flag latches: one tick that sees the loading animation in the picture box is enough.
    loading_shown =
        loading_shown || w.message_picture()->picture_bytes() == asset_bytes("loading.gif");
    QTest::keyClick(w.keyword_box(), Qt::Key_Return);
    QTest::mouseClick(w.search_button(), Qt::LeftButton);
    ++presses;
  });
  storm.start(15);
  search_from_keyword_box(w.program());
  storm.stop();
  QVERIFY(presses > 0);
  QVERIFY(loading_shown);
  // Many Enter presses and button clicks arrived, yet only one request went out and the list holds
  // just the first search's rows.
  QCOMPARE(f.requests_to("/s/").size(), std::size_t{1});
  QCOMPARE(w.results_list()->row_count(), 40);
  QVERIFY(!w.program().searching);
}

void SearchCommandTest::double_click_opens_share_page_data() {
  QTest::addColumn<QList<int>>("selected");
  QTest::addColumn<QString>("path");
  // The selection decides the row. With several rows selected, the lowest row wins. With none, the
  // share id is empty and the path is "/go/" alone.
  QTest::newRow("one row") << QList<int>{1} << "/go/s1";
  QTest::newRow("several rows: the lowest") << QList<int>{2, 0} << "/go/s0";
  QTest::newRow("no row") << QList<int>{} << "/go/";
}

void SearchCommandTest::double_click_opens_share_page() {
  QFETCH(QList<int>, selected);
  QFETCH(QString, path);
  WindowFixture f;
  f.server.on("/s/", Reply::ok(reply_of(3)));
  MainWindow& w = f.start();
  run_search(w.program(), "ab");
  ResultsList* list = w.results_list();
  list->clearSelection();
  for (int row : selected) list->topLevelItem(row)->setSelected(true);
  // Below the last row: the double-click still counts, whatever is selected.
  const QPoint below = list->visualItemRect(list->topLevelItem(2)).bottomLeft() + QPoint(5, 20);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, below);
  QCOMPARE(f.browser.urls.size(), 1);
  // The page address is the fixture server's base URL plus the path, because in this fixture the
  // server also serves as the web host.
  QCOMPARE(f.browser.urls[0].toString(), QString::fromStdString(f.server.base_url()) + path);
}

void SearchCommandTest::share_id_cannot_leave_web_host_data() {
  QTest::addColumn<QByteArray>("id");
  QTest::addColumn<QString>("encoded_path");
  // Each id would change the host, the path or the fragment if it were pasted into the URL raw.
  // The expected paths show each id kept inside the path after "/go/".
  QTest::newRow("at sign") << QByteArray("@evil.example/x") << "/go/@evil.example/x";
  QTest::newRow("double slash") << QByteArray("//evil.example") << "/go///evil.example";
  QTest::newRow("fragment") << QByteArray("#s1abc") << "/go/%23s1abc";
  QTest::newRow("query") << QByteArray("s1?x=1") << "/go/s1%3Fx=1";
  QTest::newRow("escaped slash") << QByteArray("s1\\/abc") << "/go/s1%5C/abc";
  // Dots are left as they are; they are not treated as path segments to normalize.
  QTest::newRow("dots inside a segment") << QByteArray("a..b/.c") << "/go/a..b/.c";
  QTest::newRow("space") << QByteArray("a b") << "/go/a%20b";
  // Percent-encodings come out in upper case: the same address to every browser.
  QTest::newRow("encoded line break") << QByteArray("a%0d%0ab") << "/go/a%0D%0Ab";
  QTest::newRow("raw line break") << QByteArray("a\r\nb") << "/go/a%0D%0Ab";
  QTest::newRow("gbk bytes") << QByteArray("\xD6\xD0") << "/go/%D6%D0";
  // A "%" that starts no encoding is one itself; the encodings beside it stay single.
  QTest::newRow("stray percent") << QByteArray("a%zz\xD6") << "/go/a%25zz%D6";
}

void SearchCommandTest::share_id_cannot_leave_web_host() {
  QFETCH(QByteArray, id);
  QFETCH(QString, encoded_path);
  WindowFixture f;
  MainWindow& w = f.start();
  ResultsList* list = w.results_list();
  // The row has only its share id set. It is opened directly through open_selected_share instead
  // of by a double-click.
  list->set_cell(list->append_row(), 6, id.toStdString());
  list->topLevelItem(0)->setSelected(true);
  open_selected_share(w.program());
  QCOMPARE(f.browser.urls.size(), 1);
  const QUrl url = f.browser.urls[0];
  QCOMPARE(url.host(), QStringLiteral("127.0.0.1"));
  QCOMPARE(url.port(), int(f.server.port()));
  // With the scheme and authority removed, only the encoded path is compared, so the check sees
  // the exact escaping.
  QCOMPARE(QString::fromLatin1(url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority)),
           encoded_path);
}

void SearchCommandTest::closing_during_fill_stops_it() {
  WindowFixture f;
  f.server.on("/s/", Reply::ok(reply_of(1000)));  // ten seconds of fill
  MainWindow& w = f.start();
  // The context object &w ties the close to the window's lifetime. The close lands about 150 ms
  // into the roughly ten-second fill.
  QTimer::singleShot(150, &w, [&w] { w.close(); });
  QElapsedTimer clock;
  clock.start();
  run_search(w.program(), "ab");
  QVERIFY2(clock.elapsed() < 5000, "the fill went on after the window closed");
  QVERIFY(w.is_closed());
  // Fewer than 1000 rows shows the fill stopped partway, not only that the close happened.
  QVERIFY(w.results_list()->row_count() < 1000);
}

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT class is defined in
// this .cpp.
QTEST_MAIN(SearchCommandTest)
#include "search_command_test.moc"
