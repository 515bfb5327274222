/*
 * Converts between GBK byte strings and QString, by way of UTF-8, both ways.
 */
#include "app/text.h"

#include "common/codepage.h"

namespace orvane {

QString qt_text(std::string_view gbk) { return QString::fromStdString(gbk_to_utf8(gbk)); }

std::string gbk_from_qt(const QString& text) { return utf8_to_gbk(text.toStdString()); }

}  // namespace orvane
