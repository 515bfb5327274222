#pragma once

#include <QString>

#include <string>
#include <string_view>

// Texts between the behaviour's GBK and Qt's own.

namespace orvane {

QString qt_text(std::string_view gbk);
std::string gbk_text(const QString& text);

}  // namespace orvane
