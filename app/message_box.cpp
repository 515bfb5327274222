/*
 * Sends each user message either to a test observer, held in a function-local static that
 * set_message_observer replaces or clears, or to a program-modal OK box titled from the window
 * definition.
 */
#include "app/message_box.h"

#include <utility>

#include <QMessageBox>

#include "app/text.h"
#include "behaviour/window_definition.h"

namespace orvane {

namespace {

std::function<void(const QString&)>& observer() {
  // Built on first call, so it needs no order among static initialisers.
  static std::function<void(const QString&)> current;
  return current;
}

}  // namespace

void show_message(const std::string& gbk_text) { show_message(qt_text(gbk_text)); }

void show_message(const QString& text) {
  if (observer()) {
    // A copy: the observer may replace itself while it runs.
    const auto current = observer();
    current(text);
    return;
  }
  QMessageBox box;
  box.setWindowTitle(qt_text(main_window_definition().message_title));
  box.setTextFormat(Qt::PlainText);
  box.setText(text);
  box.setIcon(QMessageBox::NoIcon);
  box.setStandardButtons(QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  // exec runs a nested event loop and returns once the box is closed.
  box.exec();
}

void set_message_observer(std::function<void(const QString&)> observer_function) {
  observer() = std::move(observer_function);
}

}  // namespace orvane
