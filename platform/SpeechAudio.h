#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QByteArrayView>

namespace corvane::platform {

// Turns captured audio of any format into what the recogniser takes: 16 kHz, one channel,
// signed 16-bit samples. Channels are averaged; the rate is changed by linear interpolation,
// which is plenty for speech. Keeps its place between chunks, so a stream is converted
// piece by piece without clicks at the seams.
class SpeechAudio {
public:
    static constexpr int kRate = 16000;
    static QAudioFormat format();

    explicit SpeechAudio(const QAudioFormat &from);

    // Whole frames only: a trailing partial frame is held for the next chunk.
    QByteArray convert(QByteArrayView chunk);

private:
    QAudioFormat m_from;
    QByteArray m_partial;
    // The position of the next output sample, in input frames after the last frame kept.
    // Where the next output sample lies, in input frames counted from the last frame of the
    // previous chunk (0) onwards; the first chunk starts at its own first frame (1).
    double m_position = 0;
    float m_last = 0;
    bool m_started = false;
};

} // namespace corvane::platform
