#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "common/program_text.h"

// Texts between the behaviour's GBK and Qt's own.

namespace orvane {

QString qt_text(std::string_view gbk);
// The program's own texts go to Qt as written, with no GBK step.
inline QString qt_text(const ProgramText& text) {
  return QString::fromUtf8(text.utf8().data(), static_cast<qsizetype>(text.utf8().size()));
}
std::string gbk_from_qt(const QString& text);

}  // namespace orvane
