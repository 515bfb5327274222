/*
 * Puts the Desktop interface onto Qt. copy_text places plain text on the application clipboard;
 * choose_save_path builds a save dialog that starts in the documents folder with the suggested
 * name and filters by the requested extension. While a function set through set_save_dialog_answer
 * is held in its static, that function takes the dialog in place of exec().
 */
#include "app/desktop.h"
#include "app/text.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMimeData>
#include <QStandardPaths>

#include "common/codepage.h"

namespace orvane {

namespace {

// A function-local static, built on first use, so tests can set it before any dialog exists.
std::function<int(QFileDialog&)>& save_dialog_answer() {
  static std::function<int(QFileDialog&)> answer;
  return answer;
}

// The documents location may be reported without existing on disk; the home folder is used then.
QString start_folder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return QDir(documents).exists() ? documents : QDir::homePath();
}

}  // namespace

void set_save_dialog_answer(std::function<int(QFileDialog&)> answer) {
  save_dialog_answer() = std::move(answer);
}

bool WidgetDesktop::copy_text(const std::string& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return false;
  // Plain text and nothing else: no HTML or other forms for a paste to prefer.
  auto* data = new QMimeData;
  data->setText(qt_text(text));
  // The clipboard takes ownership of the mime data.
  clipboard->setMimeData(data);
  return true;
}

std::string WidgetDesktop::choose_save_path(const SaveDialog& request) {
  const QString title = qt_text(request.title);
  const QString extension = QString::fromStdString(request.extension);
  QFileDialog dialog(m_parent, title,
                     QDir(start_folder()).filePath(qt_text(request.suggested_name)));
  dialog.setObjectName(title);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters({qt_text(request.file_type) + QStringLiteral(" (*.") + extension + u')',
                         qt_text(request.all_files) + QStringLiteral(" (*)")});
  // A typed name without a suffix, such as "report", gets the requested extension appended.
  dialog.setDefaultSuffix(extension);
  // An empty std::function tests false, so clearing the answer shows the real dialog again.
  const int result = save_dialog_answer() ? save_dialog_answer()(dialog) : dialog.exec();
  // An empty path tells the caller nothing was chosen.
  if (result != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? std::string() : chosen.front().toStdString();
}

}  // namespace orvane
