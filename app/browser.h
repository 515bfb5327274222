#pragma once

#include <chrono>
#include <functional>

#include <QString>
#include <QStringList>

class QObject;

namespace orvane {

// How long a browser command must run before it counts as having opened the address. A
// command that cannot open it fails at once (not installed, no browser registered, no
// display), well inside this even on a loaded machine. xdg-open on a desktop without a
// desktop environment instead runs the browser in the foreground and ends only with it,
// and a non-zero status hours later says how the browser ended, not that the page did
// not open; falling back then would open the same address a second time.
inline constexpr std::chrono::milliseconds kBrowserSettleTime{5000};

// Hands `url` to Qt's desktop services, the platform's default handler; true when it took it.
bool open_with_default_handler(const QString& url);

// The hyperlinks' way: the default handler, and when that fails the system's browser
// commands in turn. `opened` learns whether one of them opened the address: at once, or
// later from the event loop (never after `context` is destroyed).
void open_in_browser_with_fallback(const QString& url, QObject* context,
                                   std::function<void(bool)> opened,
                                   std::chrono::milliseconds settle = kBrowserSettleTime);

// Runs `commands` (names looked up in PATH, or paths) with `url` one after the other: the
// next runs only when one could not start or failed (non-zero status, or killed) within
// `settle`. One that exits 0, or is still running after `settle`, has opened the address;
// whatever becomes of it later changes nothing and nothing is killed. `opened` is called
// once, with false when every command failed.
void run_browser_commands(QStringList commands, const QString& url, QObject* context,
                          std::function<void(bool)> opened,
                          std::chrono::milliseconds settle = kBrowserSettleTime);

}  // namespace orvane
