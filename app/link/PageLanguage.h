#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

namespace corvane {

// The language the runner's pages (a card's conversation, the activity) are shown in, and
// dictation hears by default: "en" when the desktop's first preferred interface language is
// English, else "es" (also with none). Corvane's own texts are Spanish whatever it says.
QString pageLanguage(const QStringList &uiLanguages = QLocale::system().uiLanguages());

} // namespace corvane
