#include "card/VisualPrefs.h"

#include "card/CardDetail.h"
#include "platform/Defaults.h"
#include "ui/Accent.h"

#include <QLocale>

namespace corvane::VisualPrefs {

QMap<QString, QString> current(const platform::Defaults &defaults)
{
    auto text = [&](const char *key, const char *fallback) {
        return defaults.string(QString::fromLatin1(key), QString::fromLatin1(fallback));
    };
    // Written like a plain decimal whatever the user's locale: 15, 13.5.
    const QString size = QLocale::c().toString(defaults.number(QStringLiteral("visualTextSize"), 15), 'g', 6);
    return {
        {QStringLiteral("detail"), text("visualDetail", "steps")},
        {QStringLiteral("density"), text("visualDensity", "comfortable")},
        {QStringLiteral("send"), text("sendKey", "enter")},
        {QStringLiteral("dictationLang"), text("dictationLanguage", "")},
        {QStringLiteral("afterDictation"), text("afterDictation", "leave")},
        {QStringLiteral("accent"), rawValue(currentAccent())},
        {QStringLiteral("commands"), text("visualCommands", "hover")},
        {QStringLiteral("closeGroups"),
         defaults.boolean(QStringLiteral("visualCloseGroups"), true) ? QStringLiteral("yes") : QStringLiteral("no")},
        {QStringLiteral("motion"), text("visualMotion", "calm")},
        {QStringLiteral("size"), size},
    };
}

QMap<QString, QString> forPage(const platform::Defaults &defaults, const QString &agentID, const QString &look,
                               bool local)
{
    QMap<QString, QString> prefs = current(defaults);
    prefs.insert(QStringLiteral("look"), look);
    prefs.insert(QStringLiteral("local"), local ? QStringLiteral("yes") : QStringLiteral("no"));
    if (const std::optional<QString> detail = CardDetail::of(defaults, agentID))
        prefs.insert(QStringLiteral("detail"), *detail);
    return prefs;
}

} // namespace corvane::VisualPrefs
