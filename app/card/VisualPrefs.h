#pragma once

#include <QMap>
#include <QString>

namespace corvane::platform {
class Defaults;
}

// The display preferences the runner's conversation page reads, gathered from the settings at
// each call.
namespace corvane::VisualPrefs {

// Ten entries, every value a text: "detail", "density", "send", "dictationLang",
// "afterDictation", "accent", "commands", "closeGroups", "motion" and "size".
QMap<QString, QString> current(const platform::Defaults &defaults);

// What one card's page receives: `current`, plus "look" ("system", "dark" or "light"),
// "local" ("yes" when the board's runner is on this machine) and the card's own level of
// detail in place of the general one when it has one.
QMap<QString, QString> forPage(const platform::Defaults &defaults, const QString &agentID, const QString &look,
                               bool local);

} // namespace corvane::VisualPrefs
