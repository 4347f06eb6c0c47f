/*
 * Records from the default microphone and emits the sound as converted PCM chunks. start() opens
 * the device and ties its readyRead signal to read(), which passes the bytes through the
 * converter; stop() drains what is left and then announces the end. start() returns a message for
 * the user on failure and nothing on success.
 */
#include "platform/AudioCapture.h"

#include "platform/SpeechAudio.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QTimer>

namespace corvane::platform {

MicrophoneCapture::MicrophoneCapture(QObject *parent) : AudioCapture(parent)
{
}

MicrophoneCapture::~MicrophoneCapture()
{
    if (m_source)
        m_source->stop();
}

bool MicrophoneCapture::available()
{
    return !QMediaDevices::audioInputs().isEmpty();
}

std::optional<QString> MicrophoneCapture::start()
{
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return QCoreApplication::translate("Dictation", "No hay ningún micrófono conectado.");
    const QAudioFormat wanted = SpeechAudio::format();
    // The converter is built for whichever format is chosen, so it must match the one given to the
    // source.
    const QAudioFormat format = device.isFormatSupported(wanted) ? wanted : device.preferredFormat();
    m_convert = std::make_unique<SpeechAudio>(format);
    m_source = new QAudioSource(device, format, this);
    m_device = m_source->start();
    if (!m_device || m_source->error() != QAudio::NoError) {
        m_source->stop();
        return QCoreApplication::translate("Dictation", "No pude abrir el micrófono.");
    }
    connect(m_device, &QIODevice::readyRead, this, &MicrophoneCapture::read);
    return std::nullopt;
}

void MicrophoneCapture::read()
{
    const QByteArray pcm = m_convert->convert(m_device->readAll());
    if (!pcm.isEmpty())
        emit audio(pcm);
}

void MicrophoneCapture::stop()
{
    if (!m_source || m_source->state() == QAudio::StoppedState)
        return;
    // Fetches what is still buffered before the source stops, so the last words are not cut off.
    read();
    m_source->stop();
    // Queued for the event loop, so `ended` comes after the last audio and after stop() has
    // returned.
    QTimer::singleShot(0, this, &AudioCapture::ended);
}

} // namespace corvane::platform
