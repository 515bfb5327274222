/*
 * Runs a StatsVisit on the Qt event loop. The visit asks through its two callbacks for sockets to
 * be watched and for a timer, and is answered with per-socket QSocketNotifier pairs kept in
 * m_watches and one single-shot QTimer. Their firings are reported back through socket_ready and
 * timer_fired. start records the address and counts each request before handing the address to the
 * visit.
 */
#include "app/stats_visit.h"

#include <QSocketNotifier>

#include <algorithm>

namespace orvane {

namespace {

void retire(QSocketNotifier* notifier) {
  if (notifier == nullptr) return;
  // Possibly inside its own activated(): disabled at once, deleted once back in the loop.
  notifier->setEnabled(false);
  notifier->deleteLater();
}

}  // namespace

StatsVisits::StatsVisits(QObject* parent)
    : QObject(parent),
      m_visit(StatsVisit::Loop{
          [this](int socket, bool read, bool write) { watch(socket, read, write); },
          [this](long ms) { set_timer(ms); }}) {
  setObjectName(QStringLiteral("超文本浏览框1"));
  m_timer.setSingleShot(true);
  connect(&m_timer, &QTimer::timeout, this, [this] { m_visit.timer_fired(); });
}

// Stops the visit in the destructor's body, before any member is destroyed.
StatsVisits::~StatsVisits() { m_visit.stop(); }

void StatsVisits::start(const QString& address) {
  m_address = address;
  ++m_started;
  m_visit.start(address.toStdString());
}

void StatsVisits::watch(int socket, bool read, bool write) {
  // Neither direction wanted means the socket is forgotten: both its notifiers are retired and its
  // entry erased. An unknown socket is ignored.
  if (!read && !write) {
    const auto it = m_watches.find(socket);
    if (it == m_watches.end()) return;
    retire(it->second.read);
    retire(it->second.write);
    m_watches.erase(it);
    return;
  }
  Watch& w = m_watches[socket];
  // A notifier is created at most once per socket and direction; later calls only switch it with
  // setEnabled. Each reports with exactly one of read or write set, matching its own type.
  const auto ensure = [this, socket](QSocketNotifier*& notifier, QSocketNotifier::Type type) {
    if (notifier != nullptr) return;
    notifier = new QSocketNotifier(static_cast<qintptr>(socket), type, this);
    const bool reading = type == QSocketNotifier::Read;
    connect(notifier, &QSocketNotifier::activated, this,
            [this, socket, reading] { m_visit.socket_ready(socket, reading, !reading); });
  };
  if (read) ensure(w.read, QSocketNotifier::Read);
  if (write) ensure(w.write, QSocketNotifier::Write);
  if (w.read != nullptr) w.read->setEnabled(read);
  if (w.write != nullptr) w.write->setEnabled(write);
}

void StatsVisits::set_timer(long ms) {
  if (ms < 0) {
    m_timer.stop();
  } else {
    // QTimer takes an int, so the wait is capped at one day: 24 × 3600 × 1000 = 86 400 000 ms, far
    // below the int limit. A negative ms stops the timer instead.
    m_timer.start(static_cast<int>(std::min<long>(ms, 24L * 3600 * 1000)));
  }
}

}  // namespace orvane
