#pragma once

#include "platform/Recognizer.h"

#include <QObject>
#include <QPointer>
#include <QThread>

#include <functional>
#include <memory>

namespace corvane::platform {

class AudioCapture;
class SpeechDecoder;

// Recognition on this machine with pocketsphinx and its US English model. Decoding runs on a
// thread of its own; results come back to the thread that started the run.
class PocketRecognizer : public QObject, public Recognizer {
    Q_OBJECT
public:
    using CaptureFactory = std::function<std::unique_ptr<AudioCapture>()>;
    static QString defaultModel();

    // Audio comes from a new capture for every run: the microphone unless tests give another.
    explicit PocketRecognizer(CaptureFactory capture = {}, QString model = defaultModel(),
                              std::function<bool()> microphone = {});
    ~PocketRecognizer() override;

    bool microphoneAvailable() const override;
    bool supports(const QString &locale) const override;
    std::optional<QString> start(const QString &locale, Listener listener) override;
    void stop() override;
    void cancel() override;

private:
    void deliver(quint64 run, const Heard &heard);

    CaptureFactory m_capture;
    QString m_model;
    std::function<bool()> m_microphone;
    QThread m_thread;
    // Lives on the decoding thread; deleted there.
    SpeechDecoder *m_decoder = nullptr;
    std::unique_ptr<AudioCapture> m_source;
    Listener m_listener;
    quint64 m_run = 0;
};

} // namespace corvane::platform
