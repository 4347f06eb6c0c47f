#include "platform/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace corvane::platform {

namespace {

// Mends Qt's Spanish catalogue where it falls short. Installed after it, so it is asked
// first, and answers only for what it mends:
// - the catalogue spells the modifiers out ("Control+Mayúsculas+N"); keyboards and most
//   programs say "Ctrl+Mayús+N";
// - Qt 6 moved the names of the file dialog's kinds ("Folder", "Drive") to its file-icon
//   provider, a context the catalogue lacks: they are read where it still keeps them.
class QtTextsMended : public QTranslator {
public:
    QtTextsMended(const QTranslator *catalogue, QObject *parent) : QTranslator(parent), m_catalogue(catalogue) {}

    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "QShortcut") == 0) {
            if (qstrcmp(source, "Ctrl") == 0)
                return QStringLiteral("Ctrl");
            if (qstrcmp(source, "Shift") == 0)
                return QStringLiteral("Mayús");
        }
        if (m_catalogue && qstrcmp(context, "QAbstractFileIconProvider") == 0)
            return m_catalogue->translate("QFileDialog", source);
        return {};
    }

    bool isEmpty() const override { return false; }

private:
    const QTranslator *m_catalogue;
};

} // namespace

bool installSpanishQtTexts()
{
    auto *catalogue = new QTranslator(QCoreApplication::instance());
    const bool loaded = catalogue->load(QStringLiteral("qtbase_es"),
                                        QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded) {
        QCoreApplication::installTranslator(catalogue);
    } else {
        delete catalogue;
        catalogue = nullptr;
    }
    QCoreApplication::installTranslator(new QtTextsMended(catalogue, QCoreApplication::instance()));
    return loaded;
}

void useSpanishLocale()
{
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::system().territory()));
}

} // namespace corvane::platform
