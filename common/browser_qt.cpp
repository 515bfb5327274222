#include "common/browser.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QUrl>

namespace orvane {

bool open_in_browser(const std::string& address) {
  // Taken as encoded, then in its fully encoded form: a handler that reads the address
  // decoded sees the same one as a handler that reads it encoded.
  const QUrl parsed = QUrl::fromEncoded(QByteArray::fromStdString(address), QUrl::TolerantMode);
  const QUrl url(parsed.toString(QUrl::FullyEncoded), QUrl::TolerantMode);
  if (!url.isValid() || url.isEmpty()) return false;
  return QDesktopServices::openUrl(url);
}

}  // namespace orvane
