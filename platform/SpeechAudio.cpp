/*
 * Converts captured audio chunk by chunk: convert() joins the bytes left over from the last call,
 * averages each whole frame into one float, then interpolates samples spaced for kRate. m_partial,
 * m_last and m_position carry over between calls, so one object serves one stream, with its chunks
 * given in order.
 */
#include "platform/SpeechAudio.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace corvane::platform {

QAudioFormat SpeechAudio::format()
{
    QAudioFormat format;
    format.setSampleRate(kRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

SpeechAudio::SpeechAudio(const QAudioFormat &from) : m_from(from)
{
}

QByteArray SpeechAudio::convert(QByteArrayView chunk)
{
    const int frameBytes = m_from.bytesPerFrame();
    const int channels = m_from.channelCount();
    if (frameBytes <= 0 || channels <= 0 || m_from.sampleRate() <= 0)
        return {};
    m_partial.append(chunk.data(), chunk.size());
    const qsizetype frames = m_partial.size() / frameBytes;
    const int sampleBytes = m_from.bytesPerSample();

    std::vector<float> mono(static_cast<size_t>(frames));
    for (qsizetype frame = 0; frame < frames; ++frame) {
        const char *at = m_partial.constData() + frame * frameBytes;
        float sum = 0;
        for (int channel = 0; channel < channels; ++channel)
            sum += m_from.normalizedSampleValue(at + channel * sampleBytes);
        mono[size_t(frame)] = sum / float(channels);
    }
    m_partial.remove(0, frames * frameBytes);

    // Interpolates between the last frame of the previous chunk (index -1) and this chunk's.
    const double step = double(m_from.sampleRate()) / kRate;
    if (!m_started && frames > 0) {
        m_started = true;
        // Nothing precedes the very first frame, so output starts exactly on it instead of
        // blending in the initial m_last.
        m_position = 1;
    }
    QByteArray out;
    out.reserve(qsizetype(double(frames) / step + 2) * 2);
    // At 48000 Hz step is 3: a first chunk of 480 frames gives positions 1, 4 up to 478, which is
    // 160 samples, and m_position is carried over as 481 - 480 = 1.
    while (frames > 0 && m_position <= double(frames)) {
        const double at = m_position - 1; // relative to this chunk, -1 being the kept frame
        const auto below = qsizetype(std::floor(at));
        const double fraction = at - double(below);
        const float a = below < 0 ? m_last : mono[size_t(below)];
        // On the last frame itself below + 1 would be past the end; the fraction is 0 there, so
        // the clamped neighbour has no effect.
        const float b = mono[size_t(std::min(below + 1, frames - 1))];
        const auto sample = qint16(std::clamp<long>(std::lround((a + (b - a) * fraction) * 32767), -32767, 32767));
        out.append(reinterpret_cast<const char *>(&sample), sizeof sample);
        m_position += step;
    }
    if (frames > 0) {
        m_last = mono.back();
        m_position -= double(frames);
    }
    return out;
}

} // namespace corvane::platform
