#include "platform/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace corvane::platform {

namespace {

// Qt's Spanish texts spell the modifiers out ("Control+Mayúsculas+N"); keyboards and
// most programs say "Ctrl+Mayús+N". Installed after Qt's own texts, so it is asked first
// and answers only for those names.
class ShortModifierNames : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "QShortcut") != 0)
            return {};
        if (qstrcmp(source, "Ctrl") == 0)
            return QStringLiteral("Ctrl");
        if (qstrcmp(source, "Shift") == 0)
            return QStringLiteral("Mayús");
        return {};
    }

    bool isEmpty() const override { return false; }
};

} // namespace

bool installSpanishQtTexts()
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    const bool loaded = translator->load(QStringLiteral("qtbase_es"),
                                         QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded)
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
    QCoreApplication::installTranslator(new ShortModifierNames(QCoreApplication::instance()));
    return loaded;
}

void useSpanishLocale()
{
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::system().territory()));
}

} // namespace corvane::platform
