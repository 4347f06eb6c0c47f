#pragma once

#include "platform/Recognizer.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace corvane::platform {

// Turns the microphone into text for a conversation page. Everything it has to say goes to
// `onUpdate` as a small map the page receives unchanged:
//   {"listening": true}                      a run began
//   {"text": <all heard so far>, "final": b} each non-empty result
//   {"error": <text>, "listening": false}    a start that failed before capture
//   {"error": <text>}                        the recogniser failed while listening
//   {"listening": false}                     every end of a run that began
// A run that began ends with exactly one {"listening": false}.
class Dictation {
public:
    static QString unavailableText();
    static QString microphoneRefusedText();

    // `pageLanguage` is the application's page language ("es" or "en"), asked at each start.
    Dictation(std::unique_ptr<Recognizer> recognizer, std::function<QString()> pageLanguage);
    ~Dictation();

    std::function<void(const QVariantMap &)> onUpdate;

    // Starts listening in `language` ("es-MX"), or the one the page language suggests when
    // empty. Nothing while a run listens.
    void start(const QString &language);
    // Ends the run; its last text still arrives, a failure caused by stopping does not.
    void stop();
    bool listening() const { return m_listening; }

    // The locale a start with `language` uses.
    static QString chooseLocale(const QString &language, const QString &pageLanguage);

private:
    void heard(const Recognizer::Heard &heard);
    void finish();
    void send(QVariantMap event);

    std::unique_ptr<Recognizer> m_recognizer;
    std::function<QString()> m_pageLanguage;
    bool m_listening = false;
    bool m_stopping = false;
    // Results of an earlier run that arrive late are dropped by their run's number.
    quint64 m_run = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace corvane::platform
