#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QAudioSource;
class QIODevice;

namespace corvane::platform {

class SpeechAudio;

// A source of speech audio for one run: 16 kHz mono signed 16-bit chunks, then an end.
class AudioCapture : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The failure's description when capture cannot start.
    virtual std::optional<QString> start() = 0;
    // Stops capturing; `ended` follows once what was captured has been handed over.
    virtual void stop() = 0;

signals:
    void audio(const QByteArray &pcm);
    void ended();
};

// The default microphone through QtMultimedia, converted when it cannot give speech format.
class MicrophoneCapture : public AudioCapture {
    Q_OBJECT
public:
    explicit MicrophoneCapture(QObject *parent = nullptr);
    ~MicrophoneCapture() override;

    // Whether the system has an audio input at all.
    static bool available();

    std::optional<QString> start() override;
    void stop() override;

private:
    void read();

    QAudioSource *m_source = nullptr;
    QIODevice *m_device = nullptr;
    std::unique_ptr<SpeechAudio> m_convert;
};

} // namespace corvane::platform
