#include "common/browser.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QUrl>

namespace orvane {

bool open_in_browser(const std::string& address) {
  const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(address), QUrl::TolerantMode);
  if (!url.isValid() || url.isEmpty()) return false;
  return QDesktopServices::openUrl(url);
}

}  // namespace orvane
