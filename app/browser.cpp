#include "app/browser.h"

#include <memory>
#include <utility>

#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <QUrl>

namespace orvane {

bool open_with_default_handler(const QString& url) {
  const QUrl address(url, QUrl::TolerantMode);
  if (!address.isValid() || address.isEmpty()) return false;
  return QDesktopServices::openUrl(address);
}

void run_browser_commands(QStringList commands, const QString& url, QObject* context,
                          std::function<void(bool)> opened, std::chrono::milliseconds settle) {
  if (commands.isEmpty()) {
    opened(false);
    return;
  }
  const QString command = commands.takeFirst();
  auto* process = new QProcess(context);
  // Through a shell that waits for it: should the program end first, only the shell is
  // killed, and a browser the command runs in the foreground stays open.
  process->setProgram(QStringLiteral("/bin/sh"));
  process->setArguments(
      {QStringLiteral("-c"), QStringLiteral("\"$0\" \"$1\" </dev/null & wait $!"), command, url});
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  // Set once the outcome is known; what the process does after that is only reaped.
  auto decided = std::make_shared<bool>(false);
  auto* settled = new QTimer(process);
  settled->setSingleShot(true);
  settled->setInterval(settle);
  QObject::connect(process, &QProcess::started, settled, qOverload<>(&QTimer::start));
  QObject::connect(settled, &QTimer::timeout, context, [=] {
    if (*decided) return;
    *decided = true;
    opened(true);
  });
  QObject::connect(process, &QProcess::finished, context,
                   [=](int code, QProcess::ExitStatus status) {
                     process->deleteLater();
                     if (*decided) return;
                     *decided = true;
                     settled->stop();
                     if (status == QProcess::NormalExit && code == 0)
                       opened(true);
                     else
                       run_browser_commands(commands, url, context, opened, settle);
                   });
  QObject::connect(process, &QProcess::errorOccurred, context, [=](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart || *decided) return;
    *decided = true;
    process->deleteLater();
    run_browser_commands(commands, url, context, opened, settle);
  });
  process->start();
}

void open_in_browser_with_fallback(const QString& url, QObject* context,
                                   std::function<void(bool)> opened,
                                   std::chrono::milliseconds settle) {
  if (url.isEmpty()) {
    opened(false);
    return;
  }
  // The commands Debian registers for opening web pages, most specific first.
  QStringList commands = {QStringLiteral("sensible-browser"), QStringLiteral("x-www-browser"),
                          QStringLiteral("xdg-open")};
  // On X11 and Wayland desktops Qt hands the address to xdg-open and reports success as
  // soon as it starts; run it ourselves to learn whether a browser took the address.
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"))) {
    commands.removeAll(QStringLiteral("xdg-open"));
    commands.prepend(QStringLiteral("xdg-open"));
  } else if (open_with_default_handler(url)) {
    opened(true);
    return;
  }
  run_browser_commands(commands, url, context, std::move(opened), settle);
}

}  // namespace orvane
