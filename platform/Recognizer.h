#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace corvane::platform {

// Speech to text from the microphone, for one stretch of listening at a time.
class Recognizer {
public:
    // One callback of a run: the whole text heard so far (empty when none), whether it is the
    // last one, and a failure's description. Delivered on the thread that started the run.
    struct Heard {
        QString text;
        bool final = false;
        std::optional<QString> error;
    };
    using Listener = std::function<void(const Heard &)>;

    virtual ~Recognizer() = default;

    // Whether a microphone can be used at all.
    virtual bool microphoneAvailable() const = 0;
    // Whether speech in the locale ("en-US", "es-MX") can be recognised here.
    virtual bool supports(const QString &locale) const = 0;
    // Starts capturing and recognising; every result goes to `listener` until one is final or
    // carries an error. Returns the failure's description when capture could not start (then
    // `listener` is never called).
    virtual std::optional<QString> start(const QString &locale, Listener listener) = 0;
    // Ends the audio; the run's last result (or an error) still arrives.
    virtual void stop() = 0;
    // Drops the run at once: nothing more arrives.
    virtual void cancel() = 0;
};

} // namespace corvane::platform
