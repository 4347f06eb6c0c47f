/*
 * Runs one listening session at a time on a recogniser and reports it as small maps through
 * onUpdate. start() checks the microphone, then the locale, then hands the recogniser a callback
 * that leads to heard(), which forwards text and calls finish() on a final result or an error.
 * stop() only asks the recogniser to stop, so the run stays open until such a result arrives.
 */
#include "platform/Dictation.h"

#include <QCoreApplication>
#include <QLocale>

namespace corvane::platform {

QString Dictation::unavailableText()
{
    return QCoreApplication::translate("Dictation", "El dictado no está disponible para este idioma.");
}

QString Dictation::microphoneRefusedText()
{
    return QCoreApplication::translate(
        "Dictation",
        "Corvane no tiene permiso para usar el micrófono. Actívalo en Configuración del sistema › Privacidad.");
}

Dictation::Dictation(std::unique_ptr<Recognizer> recognizer, std::function<QString()> pageLanguage)
    : m_recognizer(std::move(recognizer)), m_pageLanguage(std::move(pageLanguage))
{
}

Dictation::~Dictation()
{
    // Going away ends the run without a word: nothing is left to hear it.
    *m_alive = false;
    if (m_listening)
        m_recognizer->cancel();
}

QString Dictation::chooseLocale(const QString &language, const QString &pageLanguage)
{
    if (!language.isEmpty())
        return language;
    // Only "es" has a fixed locale here; any other page language gets the system's, with "en_US"
    // turned into "en-US".
    if (pageLanguage == u"es")
        return QStringLiteral("es-MX");
    return QLocale::system().name().replace(u'_', u'-');
}

void Dictation::start(const QString &language)
{
    if (m_listening)
        return;
    if (!m_recognizer->microphoneAvailable()) {
        send({{QStringLiteral("error"), microphoneRefusedText()}, {QStringLiteral("listening"), false}});
        return;
    }
    const QString locale = chooseLocale(language, m_pageLanguage ? m_pageLanguage() : QString());
    if (!m_recognizer->supports(locale)) {
        send({{QStringLiteral("error"), unavailableText()}, {QStringLiteral("listening"), false}});
        return;
    }
    const quint64 run = ++m_run;
    const std::weak_ptr<bool> alive = m_alive;
    // The weak pointer is tested first, so m_run is not read once this object is gone. A result
    // delivered before this call returns is dropped in heard(), as m_listening is still false.
    const std::optional<QString> failure = m_recognizer->start(locale, [this, alive, run](const Recognizer::Heard &h) {
        if (!alive.expired() && run == m_run)
            heard(h);
    });
    if (failure) {
        send({{QStringLiteral("error"), *failure}, {QStringLiteral("listening"), false}});
        return;
    }
    m_stopping = false;
    m_listening = true;
    send({{QStringLiteral("listening"), true}});
}

void Dictation::stop()
{
    if (!m_listening)
        return;
    m_stopping = true;
    m_recognizer->stop();
}

void Dictation::heard(const Recognizer::Heard &heard)
{
    if (!m_listening)
        return;
    if (!heard.text.isEmpty())
        send({{QStringLiteral("text"), heard.text}, {QStringLiteral("final"), heard.final}});
    if (!heard.error) {
        if (heard.final)
            finish();
        return;
    }
    if (!m_stopping)
        send({{QStringLiteral("error"), *heard.error}});
    finish();
}

void Dictation::finish()
{
    m_recognizer->cancel();
    // A result of run 1 that arrives after its end finds m_run at 2 and is dropped, even if no new
    // run has started.
    ++m_run;
    m_listening = false;
    m_stopping = false;
    send({{QStringLiteral("listening"), false}});
}

void Dictation::send(QVariantMap event)
{
    if (onUpdate)
        onUpdate(event);
}

} // namespace corvane::platform
