// The link opener's fallback: which browser commands run, in what order, and when one
// counts as having opened the address. The commands are shell scripts that log each call.
#include <optional>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "app/browser.h"

using namespace orvane;
using namespace std::chrono_literals;

namespace {

const QString kAddress = QStringLiteral("http://www.vellix.example/?soft");

// Long enough that no command of these tests runs into it by the clock alone.
constexpr auto kNeverSettles = 10min;

class FakeCommands {
 public:
  // How a command behaves: "ok" (exits 0), "fail" (exits 1), "crash" (killed by a signal),
  // "hold" (runs until release(), then exits 1), "missing" (no such file), "noexec" (a
  // file that cannot be run).
  QString add(const QString& behaviour) {
    const QString name = QStringLiteral("browser%1").arg(++m_count);
    const QString path = m_dir.filePath(name);
    if (behaviour == QLatin1String("missing")) return path;
    QString ending = QStringLiteral("exit 1\n");
    if (behaviour == QLatin1String("ok")) ending = QStringLiteral("exit 0\n");
    if (behaviour == QLatin1String("crash")) ending = QStringLiteral("kill -SEGV $$\n");
    if (behaviour == QLatin1String("hold"))
      ending = QStringLiteral(
                   "while [ ! -e \"%1\" ]; do sleep 0.05; done\n"
                   "echo \"${0##*/} ended\" >> \"%2\"\nexit 1\n")
                   .arg(release_file(), log_file());
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly)) return path;
    script.write(QStringLiteral("#!/bin/sh\nPATH=/usr/bin:/bin\necho \"${0##*/} $1\" >> \"%1\"\n")
                     .arg(log_file())
                     .toUtf8() +
                 ending.toUtf8());
    script.close();
    QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner;
    if (behaviour != QLatin1String("noexec")) mode |= QFile::ExeOwner;
    script.setPermissions(mode);
    return path;
  }

  void release() {
    QFile file(release_file());
    QVERIFY(file.open(QIODevice::WriteOnly));
  }

  QStringList log() const {
    QFile file(log_file());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

  bool valid() const { return m_dir.isValid(); }

 private:
  QString log_file() const { return m_dir.filePath(QStringLiteral("calls.log")); }
  QString release_file() const { return m_dir.filePath(QStringLiteral("release")); }

  QTemporaryDir m_dir;
  int m_count = 0;
};

// What the opener reported, and how often.
struct Outcome {
  std::optional<bool> opened;
  int reports = 0;
  std::function<void(bool)> callback() {
    return [this](bool value) {
      opened = value;
      ++reports;
    };
  }
};

// True once every command process the opener started under `context` has ended and been
// reaped: nothing runs any more that could still start the next command.
bool all_commands_reaped(QObject& context) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return context.findChildren<QProcess*>().isEmpty();
}

}  // namespace

class BrowserTest : public QObject {
  Q_OBJECT

 private slots:
  void falls_back_only_on_failure_data() {
    QTest::addColumn<QStringList>("behaviours");
    QTest::addColumn<QStringList>("called");  // which commands ran, in order
    QTest::addColumn<bool>("opened");
    QTest::newRow("exits 1 at once: the next runs")
        << QStringList{"fail", "ok", "ok"} << QStringList{"browser1", "browser2"} << true;
    QTest::newRow("not installed: the next runs")
        << QStringList{"missing", "ok"} << QStringList{"browser2"} << true;
    QTest::newRow("cannot be run: the next runs")
        << QStringList{"noexec", "ok"} << QStringList{"browser2"} << true;
    QTest::newRow("crashes at once: the next runs")
        << QStringList{"crash", "ok"} << QStringList{"browser1", "browser2"} << true;
    QTest::newRow("exits 0 at once: opened, nothing more runs")
        << QStringList{"ok", "fail", "ok"} << QStringList{"browser1"} << true;
    QTest::newRow("every one fails: not opened")
        << QStringList{"fail", "missing", "crash"} << QStringList{"browser1", "browser3"} << false;
  }

  void falls_back_only_on_failure() {
    QFETCH(QStringList, behaviours);
    QFETCH(QStringList, called);
    QFETCH(bool, opened);
    FakeCommands fakes;
    QVERIFY(fakes.valid());
    QStringList commands;
    for (const QString& behaviour : behaviours) commands << fakes.add(behaviour);
    QObject context;
    Outcome outcome;
    run_browser_commands(commands, kAddress, &context, outcome.callback(), kNeverSettles);
    QTRY_VERIFY_WITH_TIMEOUT(outcome.opened.has_value(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(all_commands_reaped(context), 60000);
    QCOMPARE(*outcome.opened, opened);
    QCOMPARE(outcome.reports, 1);
    QStringList expected;
    for (const QString& name : called) expected << name + QLatin1Char(' ') + kAddress;
    QCOMPARE(fakes.log(), expected);
  }

  // xdg-open on a bare desktop: the browser in the foreground, its exit status much later.
  void a_command_that_ran_long_enough_opened_the_page() {
    FakeCommands fakes;
    QVERIFY(fakes.valid());
    const QStringList commands = {fakes.add("hold"), fakes.add("ok")};
    QObject context;
    Outcome outcome;
    run_browser_commands(commands, kAddress, &context, outcome.callback(), 200ms);
    // The command runs until released, so only the time it has run can report this.
    QTRY_VERIFY_WITH_TIMEOUT(outcome.opened.has_value(), 60000);
    QVERIFY(*outcome.opened);
    fakes.release();
    QTRY_VERIFY_WITH_TIMEOUT(all_commands_reaped(context), 60000);
    QCOMPARE(fakes.log(), (QStringList{"browser1 " + kAddress, "browser1 ended"}));
    QCOMPARE(outcome.reports, 1);
  }

  // Closing the window while the browser runs neither reports into it nor ends the browser.
  void context_gone_while_a_command_runs() {
    FakeCommands fakes;
    QVERIFY(fakes.valid());
    const QStringList commands = {fakes.add("hold"), fakes.add("ok")};
    auto context = std::make_unique<QObject>();
    Outcome outcome;
    run_browser_commands(commands, kAddress, context.get(), outcome.callback(), kNeverSettles);
    QTRY_COMPARE_WITH_TIMEOUT(fakes.log(), QStringList{"browser1 " + kAddress}, 60000);
    context.reset();
    fakes.release();
    QTRY_COMPARE_WITH_TIMEOUT(fakes.log(), (QStringList{"browser1 " + kAddress, "browser1 ended"}),
                              60000);
    QCoreApplication::processEvents();
    QCOMPARE(outcome.reports, 0);
  }

  void empty_address_opens_nothing() {
    QObject context;
    Outcome outcome;
    open_in_browser_with_fallback(QString(), &context, outcome.callback());
    QCOMPARE(outcome.opened, std::optional<bool>(false));
    QVERIFY(context.findChildren<QProcess*>().isEmpty());
  }
};

QTEST_MAIN(BrowserTest)
#include "browser_test.moc"
