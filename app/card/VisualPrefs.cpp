/*
 * Gathers the display settings into a flat map of texts for the conversation page. The general map
 * is built first, and the map for one card is a copy of it with that card's values laid over it.
 * Nothing is cached here, so a changed setting is picked up by the next call.
 */
#include "card/VisualPrefs.h"

#include "store/StoredChoice.h"

#include "card/CardDetail.h"
#include "platform/Defaults.h"
#include "ui/Accent.h"

#include <QLocale>

namespace corvane::VisualPrefs {

// The accent is the one entry read without `defaults`: it comes from currentAccent().
QMap<QString, QString> current(const platform::Defaults &defaults)
{
    // Written like a plain decimal whatever the user's locale: 15, 16.5.
    const QString size = QLocale::c().toString(Stored::visualTextSize().number(defaults), 'g', 6);
    return {
        {QStringLiteral("detail"), CardDetail::general(defaults)},
        {QStringLiteral("density"), Stored::visualDensity().text(defaults)},
        {QStringLiteral("send"), Stored::sendKey().text(defaults)},
        {QStringLiteral("dictationLang"), Stored::dictationLanguage().text(defaults)},
        {QStringLiteral("afterDictation"), Stored::afterDictation().text(defaults)},
        {QStringLiteral("accent"), rawValue(currentAccent())},
        {QStringLiteral("commands"), Stored::visualCommands().text(defaults)},
        {QStringLiteral("closeGroups"),
         defaults.boolean(QStringLiteral("visualCloseGroups"), true) ? QStringLiteral("yes") : QStringLiteral("no")},
        {QStringLiteral("motion"), Stored::visualMotion().text(defaults)},
        {QStringLiteral("size"), size},
    };
}

QMap<QString, QString> forPage(const platform::Defaults &defaults, const QString &agentID, const QString &look,
                               bool local)
{
    QMap<QString, QString> prefs = current(defaults);
    prefs.insert(QStringLiteral("look"), look);
    prefs.insert(QStringLiteral("local"), local ? QStringLiteral("yes") : QStringLiteral("no"));
    // Inserting under an existing key replaces its value, so the card's own level wins over the
    // general one already in the map; without one, the general level stays.
    if (const std::optional<QString> detail = CardDetail::of(defaults, agentID))
        prefs.insert(QStringLiteral("detail"), *detail);
    return prefs;
}

} // namespace corvane::VisualPrefs
