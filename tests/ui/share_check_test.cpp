// The share check through the real window, against scripted share pages.
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

#include "app/assets.h"
#include "app/keyword_edit.h"
#include "app/picture_box.h"
#include "app/results_list.h"
#include "app/wrap_button.h"
#include "check/share_check.h"
#include "search/search_command.h"
#include "tests/ui/window_fixture.h"

using namespace orvane;
using namespace orvane::test;

namespace {

// Appends one row per id, with only column 6 (the share id) filled. The rows follow any rows
// already present, and the list's visibility is left unchanged.
void add_rows(MainWindow& window, const std::vector<std::string>& ids) {
  for (const std::string& id : ids) {
    ResultsList* list = window.results_list();
    list->set_cell(list->append_row(), 6, id);
  }
}

// Every caption the check button shows while `run` runs, with when it first showed.
struct CaptionLog {
  QStringList captions;
  // This runs parallel to captions: at_ms[i] is the elapsed time when captions[i] was first
  // sampled.
  QList<qint64> at_ms;
};

// Samples the caption before run, every 10 ms while run spins the event loop, and once after. Only
// changes are recorded. A caption that is replaced within one 10 ms tick is never logged, and
// repeats of the same caption merge into one entry.
CaptionLog log_captions(MainWindow& window, const std::function<void()>& run) {
  CaptionLog log;
  QElapsedTimer clock;
  clock.start();
  QTimer poll;
  auto sample = [&] {
    const QString caption = window.check_button()->text();
    if (log.captions.isEmpty() || log.captions.last() != caption) {
      log.captions.append(caption);
      log.at_ms.append(clock.elapsed());
    }
  };
  QObject::connect(&poll, &QTimer::timeout, sample);
  // This first sample is taken before the click, so captions[0] is the caption the check started
  // from.
  sample();
  poll.start(10);
  run();
  // The summary is set after the last wait, so this final sample makes sure it is logged even if
  // no poll tick came after it.
  sample();
  return log;
}

// These are status bytes in the stored form returned by cell(), compared against column 5.
const std::string kStatusNormal = "\xD5\xFD\xB3\xA3";
const std::string kStatusInvalid = "\xCA\xA7\xD0\xA7";
const std::string kStatusUnknown = "\xCE\xB4\xD6\xAA";

}  // namespace

class ShareCheckTest : public QObject {
  Q_OBJECT

 private slots:
  void three_rows_captions_statuses_and_counts();
  void second_check_shows_previous_summary_until_first_wait();
  void page_that_never_arrived_is_unknown();
  void row_without_share_id_is_unknown_unfetched();
  void refusals_leave_everything_as_it_was();
  void window_stays_live_during_the_check();
  void closing_during_the_check_stops_it();
};

void ShareCheckTest::three_rows_captions_statuses_and_counts() {
  WindowFixture f;
  f.server.on("/go/alive", Reply::ok("<html>share</html>"));
  f.server.on("/go/gone", Reply::status(404, "<div class=\"SHARE_NOFOUND_DES\">x</div>"));
  // This page has neither an alive nor a gone outcome, so the row is counted as unknown.
  f.server.on("/go/broken", Reply::ok("<p class=\"module-error\"></p>"));
  MainWindow& w = f.start();
  add_rows(w, {"alive", "gone", "broken"});
  bool picture_seen = false, disabled_seen = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    picture_seen =
        picture_seen || (w.check_picture()->isVisible() &&
                         w.check_picture()->picture_bytes() == asset_bytes("checking.gif"));
    // The button counts as disabled only while the checking flag is also set, so being disabled
    // before or after the check does not count.
    disabled_seen = disabled_seen || (!w.check_button()->isEnabled() && w.program().checking);
  });
  watch.start(50);

  const CaptionLog log = log_captions(w, [&] { w.check_button()->click(); });

  // The last row's progress caption is replaced by the summary in the same step, so it
  // is never on screen.
  const QStringList expected = {QStringLiteral("马上一键检查所有分享是否失效？"),
                                QStringLiteral("稍等一会，约3个分享，当前：1"),
                                QStringLiteral("稍等一会，约3个分享，当前：2"),
                                QStringLiteral("正常：1，失效：1，未知：1")};
  QCOMPARE(log.captions, expected);
  // Each caption comes after that row's one-second wait.
  for (int k = 1; k <= 3; ++k)
    QVERIFY2(log.at_ms[k] >= 990 * k, qPrintable(QString::number(log.at_ms[k])));
  ResultsList* list = w.results_list();
  QCOMPARE(list->cell(0, 5), kStatusNormal);
  QCOMPARE(list->cell(1, 5), kStatusInvalid);
  QCOMPARE(list->cell(2, 5), kStatusUnknown);
  const auto pages = f.server.requests();
  std::vector<std::string> order;
  for (const Request& r : pages)
    if (r.path().rfind("/go/", 0) == 0) order.push_back(r.path());
  // Share pages are fetched in row order, each once, with no retries.
  QCOMPARE(order, (std::vector<std::string>{"/go/alive", "/go/gone", "/go/broken"}));
  QVERIFY(picture_seen);
  QVERIFY(disabled_seen);
  QVERIFY(w.check_button()->isEnabled());
  QVERIFY(!w.program().checking);
  QVERIFY(!w.check_picture()->isVisible());
}

void ShareCheckTest::second_check_shows_previous_summary_until_first_wait() {
  WindowFixture f;
  int visits = 0;
  f.server.on("/go/a", [&visits](const Request&) {
    // The first check sees this share as gone and the second sees it alive, so the two summaries
    // differ.
    return Reply::ok(++visits == 1 ? "share_nofound_des" : "alive");
  });
  f.server.on("/go/b", Reply::ok("alive"));
  MainWindow& w = f.start();
  add_rows(w, {"a", "b"});
  // click() returns only when the whole check has finished, since the check runs its waits inside
  // the click.
  w.check_button()->click();
  QCOMPARE(w.check_button()->text(), QStringLiteral("正常：1，失效：1，未知：0"));
  const CaptionLog log = log_captions(w, [&] { w.check_button()->click(); });
  // The old summary stays on screen until the first wait ends. With two rows, the second row's
  // progress caption is replaced by the summary in the same step, so only "当前：1" appears.
  QCOMPARE(log.captions, (QStringList{QStringLiteral("正常：1，失效：1，未知：0"),
                                      QStringLiteral("稍等一会，约2个分享，当前：1"),
                                      QStringLiteral("正常：2，失效：0，未知：0")}));
  QVERIFY(log.at_ms[1] >= 990);
  QCOMPARE(w.results_list()->cell(0, 5), kStatusNormal);
}

void ShareCheckTest::page_that_never_arrived_is_unknown() {
  WindowFixture f;
  MainWindow& w = f.start();
  // The web host of this window is a port where nothing listens; an empty page that did
  // arrive is judged by its markers like any other.
  const std::string dead = "http://127.0.0.1:1";
  // A second window whose search host is the fixture server and whose web host is a dead port.
  // Every share fetch fails, and each row counts as unknown.
  MainWindow other(Endpoints{f.server.base_url(), dead});
  other.start();
  add_rows(other, {"a", "b"});
  other.check_button()->click();
  QCOMPARE(other.results_list()->cell(0, 5), kStatusUnknown);
  QCOMPARE(other.check_button()->text(), QStringLiteral("正常：0，失效：0，未知：2"));

  // A share's page is never empty: an empty one that arrived shows nothing either.
  f.server.on("/go/empty", Reply::ok(""));
  // This row goes to the fixture's own window, w, whose web host is the scripted server.
  add_rows(w, {"empty"});
  w.check_button()->click();
  QCOMPARE(w.results_list()->cell(0, 5), kStatusUnknown);
  QCOMPARE(w.check_button()->text(), QStringLiteral("正常：0，失效：0，未知：1"));
}

// The paging object after the records lists as a row without a share id. "/go/" alone is
// the site's own page: that row is not fetched, yet it keeps its wait and its caption.
void ShareCheckTest::row_without_share_id_is_unknown_unfetched() {
  WindowFixture f;
  f.server.on("/s/", Reply::ok("[" + record_json("a", "rar", "1M", "1", "1", "alive") + "," +
                               record_json("b", "rar", "1M", "1", "1", "gone") +
                               R"(],"page":{"now":"1","all":"3"})"));
  f.server.on("/go/alive", Reply::ok("<html>share</html>"));
  f.server.on("/go/gone", Reply::ok("<div class=\"share_nofound_des\"></div>"));
  f.server.set_default(Reply::ok("<html>the site's front page</html>"));
  MainWindow& w = f.start();
  run_search(w.program(), "ab");
  ResultsList* list = w.results_list();
  QCOMPARE(list->row_count(), 3);
  QCOMPARE(list->cell(2, 6), std::string());

  const CaptionLog log = log_captions(w, [&] { w.check_button()->click(); });

  QCOMPARE(log.captions, (QStringList{QStringLiteral("马上一键检查所有分享是否失效？"),
                                      QStringLiteral("稍等一会，约3个分享，当前：1"),
                                      QStringLiteral("稍等一会，约3个分享，当前：2"),
                                      QStringLiteral("正常：1，失效：1，未知：1")}));
  for (int k = 1; k <= 3; ++k)
    QVERIFY2(log.at_ms[k] >= 990 * k, qPrintable(QString::number(log.at_ms[k])));
  QCOMPARE(list->cell(0, 5), kStatusNormal);
  QCOMPARE(list->cell(1, 5), kStatusInvalid);
  QCOMPARE(list->cell(2, 5), kStatusUnknown);
  std::vector<std::string> pages;
  for (const Request& r : f.server.requests())
    if (r.path().rfind("/go", 0) == 0) pages.push_back(r.path());
  QCOMPARE(pages, (std::vector<std::string>{"/go/alive", "/go/gone"}));
}

void ShareCheckTest::refusals_leave_everything_as_it_was() {
  WindowFixture f;
  MainWindow& w = f.start();
  const QString caption = w.check_button()->text();
  w.check_button()->click();
  QCOMPARE(f.messages, QStringList{QStringLiteral("暂时未找到分享，请先输入关键字进行搜索。")});

  add_rows(w, {"a"});
  // Setting the flag directly stands for a search in progress without running one.
  w.program().searching = true;
  w.check_button()->click();
  QCOMPARE(f.messages.last(), QStringLiteral("正在搜索中...稍等一会再检查！"));
  // The refusal changed nothing: the caption, the enabled state, the flag and the status cell are
  // as before, and no page was fetched.
  QCOMPARE(w.check_button()->text(), caption);
  QVERIFY(w.check_button()->isEnabled());
  QVERIFY(!w.program().checking);
  QCOMPARE(w.results_list()->cell(0, 5), std::string());
  QVERIFY(f.requests_to("/go/a").empty());
}

void ShareCheckTest::window_stays_live_during_the_check() {
  WindowFixture f;
  f.server.on("/s/", Reply::ok("empty"));
  MainWindow& w = f.start();
  add_rows(w, {"x", "y"});
  // The list is shown so that the later double-click can hit row 1.
  w.results_list()->setVisible(true);
  w.results_list()->topLevelItem(1)->setSelected(true);
  // This fires at 300 ms, inside the first row's one-second wait. Enter is refused with a message,
  // the disabled check button ignores the click, and the double-click opens y's page.
  QTimer::singleShot(300, &w, [&] {
    w.keyword_box()->setText("ab");
    QTest::keyClick(w.keyword_box(), Qt::Key_Return);
    w.check_button()->click();  // disabled: nothing happens
    QTest::mouseDClick(
        w.results_list()->viewport(), Qt::LeftButton, {},
        w.results_list()->visualItemRect(w.results_list()->topLevelItem(1)).center());
  });
  w.check_button()->click();
  // The only message is the search refusal; the click on the disabled check button produced none.
  QCOMPARE(f.messages, QStringList{QStringLiteral("检查分享中，请稍等一会再搜索。")});
  QVERIFY(f.requests_to("/s/").empty());
  QCOMPARE(f.browser.urls.size(), 1);
  QCOMPARE(f.browser.urls[0].path(), QStringLiteral("/go/y"));
  QCOMPARE(f.requests_to("/go/x").size(), std::size_t{1});
}

void ShareCheckTest::closing_during_the_check_stops_it() {
  WindowFixture f;
  MainWindow& w = f.start();
  // Twenty rows share one id. The close at 200 ms comes during the first row's wait, so the check
  // should end long before twenty seconds.
  add_rows(w, std::vector<std::string>(20, "a"));
  QTimer::singleShot(200, &w, [&w] { w.close(); });
  QElapsedTimer clock;
  clock.start();
  w.check_button()->click();
  QVERIFY2(clock.elapsed() < 5000, "the check went on after the window closed");
  QVERIFY(w.is_closed());
  // Only one of the twenty rows was fetched before the close stopped the loop.
  QCOMPARE(f.requests_to("/go/a").size(), std::size_t{1});
}

QTEST_MAIN(ShareCheckTest)
#include "share_check_test.moc"
