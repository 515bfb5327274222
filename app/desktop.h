#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>

#include "behaviour/desktop.h"

class QFileDialog;

namespace orvane {

// For tests: while set, the save dialog is handed to `answer` instead of being shown, and
// its result is what `answer` returns (QDialog::Accepted with a file selected, or Rejected).
// An empty function shows the real dialog again.
void set_save_dialog_answer(std::function<int(QFileDialog&)> answer);

// The clipboard and the save dialog on Qt: the application's clipboard, and a QFileDialog
// (the desktop's own where the platform theme offers one) that asks before replacing a file.
class WidgetDesktop final : public Desktop {
 public:
  explicit WidgetDesktop(QWidget* dialog_parent) : m_parent(dialog_parent) {}

  bool copy_text(const std::string& text) override;
  std::string choose_save_path(const SaveDialog& dialog) override;

 private:
  QPointer<QWidget> m_parent;
};

}  // namespace orvane
