#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace corvane::platform {
class Defaults;
}

// The display preferences the runner's conversation page reads, gathered from the settings at
// each call, and the page's language.
namespace corvane::VisualPrefs {

// Ten entries, every value a text: "detail", "density", "send", "dictationLang",
// "afterDictation", "accent", "commands", "closeGroups", "motion" and "size".
QMap<QString, QString> current(const platform::Defaults &defaults);

// "en" when the first preferred language is English, else "es" (also with none).
QString language(const QStringList &preferred);

} // namespace corvane::VisualPrefs
