/*
 * Works out the locale dictation listens in and shows whether speech in it can be recognised here.
 * The row gets its answer from the function it is given, so it does not depend on a particular
 * recogniser. A change of the stored dictation language makes it read the preference, turn it into
 * a locale, ask again and rebuild its content.
 */
#include "settings/DictationSupport.h"

#include "link/PageLanguage.h"
#include "platform/Defaults.h"
#include "platform/Dictation.h"
#include "platform/PocketRecognizer.h"
#include "settings/Preferences.h"
#include "ui/SettingsBlocks.h"
#include "ui/StatusChip.h"

#include <QVBoxLayout>

namespace corvane {

QString dictationLocale(const QString &language, const QStringList &uiLanguages)
{
    return platform::Dictation::chooseLocale(language, pageLanguage(uiLanguages));
}

SpeechSupport deviceSpeechSupport()
{
    // A short-lived recogniser: its model loads only when it listens, so asking is cheap.
    return [](const QString &locale) { return platform::PocketRecognizer().supports(locale); };
}

DictationSupportRow::DictationSupportRow(platform::Defaults &defaults, SpeechSupport supports, QWidget *parent)
    : QWidget(parent), m_defaults(defaults), m_supports(std::move(supports))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    show();
    connect(&defaults, &platform::Defaults::changed, this, [this](const QString &key) {
        if (key == Prefs::dictationLanguage().key)
            show();
    });
}

// Hides QWidget::show() within this class: a call here rebuilds the content and does not change
// the widget's visibility.
void DictationSupportRow::show()
{
    const QString language = Prefs::dictationLanguage().read(m_defaults).toString();
    m_available = m_supports(dictationLocale(language));
    // deleteLater waits for the event loop, so the old row is hidden first; a layout gives hidden
    // widgets no space, and the two rows never show together.
    if (m_row) {
        m_row->hide();
        m_row->deleteLater();
    }
    m_row = new SettingsRow(
        tr("Reconocimiento de voz"),
        m_available ? tr("Se reconoce en este equipo, sin conexión") : platform::Dictation::unavailableText(), {},
        m_available ? new StatusChip(tr("Disponible"), StatusChip::Tone::ok)
                    : new StatusChip(tr("No disponible"), StatusChip::Tone::plain),
        this);
    layout()->addWidget(m_row);
}

} // namespace corvane
