#pragma once

#include <QLocale>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace corvane {

namespace platform {
class Defaults;
}

// The locale dictation listens in for a stored dictation language: the stored
// one, or for "Como la app" the one the conversation page's language
// suggests (English when the desktop's first language is, else Mexican
// Spanish).
QString dictationLocale(const QString &language, const QStringList &uiLanguages = QLocale::system().uiLanguages());

// Whether dictation can hear a locale on this computer.
using SpeechSupport = std::function<bool(const QString &locale)>;
// The on-device recogniser's answer.
SpeechSupport deviceSpeechSupport();

// The dictation group's row that says whether speech in the chosen language
// can be recognised here; it follows the language menu as it changes.
class DictationSupportRow : public QWidget {
    Q_OBJECT
public:
    DictationSupportRow(platform::Defaults &defaults, SpeechSupport supports, QWidget *parent = nullptr);

    bool available() const { return m_available; }

private:
    void show();

    platform::Defaults &m_defaults;
    SpeechSupport m_supports;
    QWidget *m_row = nullptr;
    bool m_available = false;
};

} // namespace corvane
