#pragma once

#include <QString>
#include <QStringView>

namespace corvane {

// `text` without its leading and trailing spaces and tabs. Line breaks stay: what someone
// typed over several lines keeps them.
QString trimmedOfBlanks(QStringView text);

} // namespace corvane
