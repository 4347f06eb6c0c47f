/*
 * Checks the way from raw audio to the text that a page is given. SpeechAudio is fed directly with
 * byte pieces cut at awkward places. PocketRecognizer is run through Dictation, which reports to a
 * list of events by way of onUpdate, and FileCapture takes the microphone's place there. The
 * spoken test needs espeak-ng and the English model, and skips itself where either is absent.
 */
#include "platform/AudioCapture.h"
#include "platform/Dictation.h"
#include "platform/PocketRecognizer.h"
#include "platform/SpeechAudio.h"

#include "support/Wait.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace corvane::platform;

namespace {

QByteArray int16Samples(const std::vector<qint16> &samples)
{
    return QByteArray(reinterpret_cast<const char *>(samples.data()), qsizetype(samples.size() * 2));
}

std::vector<qint16> samplesOf(const QByteArray &pcm)
{
    // The division drops an odd last byte: 5 bytes give 2 samples, and the copy then takes 4
    // bytes. Copying also avoids reading qint16 through a pointer that may not be aligned for it.
    std::vector<qint16> samples(size_t(pcm.size() / 2));
    memcpy(samples.data(), pcm.constData(), samples.size() * 2);
    return samples;
}

TEST(SpeechAudio, ConvertsAnyRateAndLayoutToSixteenKilohertzMono)
{
    // One second of a 440 Hz tone at 48 kHz, stereo float, fed in uneven pieces that split frames.
    QAudioFormat from;
    from.setSampleRate(48000);
    from.setChannelCount(2);
    from.setSampleFormat(QAudioFormat::Float);
    std::vector<float> frames;
    for (int i = 0; i < 48000; ++i) {
        const float value = 0.5f * float(std::sin(2 * std::numbers::pi * 440 * i / 48000.0));
        frames.push_back(value);
        frames.push_back(value);
    }
    const QByteArray input(reinterpret_cast<const char *>(frames.data()), qsizetype(frames.size() * 4));
    SpeechAudio convert(from);
    QByteArray out;
    // A frame is 8 bytes, so a piece of 1001 ends one byte into the 126th frame and later cuts
    // drift through every position in a frame. The input is 384000 bytes, so the last piece has
    // only 617; without the min, sliced() would be asked for bytes past the end.
    for (qsizetype at = 0; at < input.size(); at += 1001)
        out += convert.convert(QByteArrayView(input).sliced(at, std::min<qsizetype>(1001, input.size() - at)));

    const std::vector<qint16> samples = samplesOf(out);
    EXPECT_NEAR(double(samples.size()), 16000, 2);
    // The tone survives: each sample is where the sine says, with no jumps at the seams.
    double worst = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double expected = 0.5 * 32767 * std::sin(2 * std::numbers::pi * 440 * double(i) / 16000.0);
        worst = std::max(worst, std::abs(samples[i] - expected));
    }
    // The limit is about 1638. One sample lost or doubled at a seam would shift the sine by 0.17
    // radians from there on, an error of up to some 2800, so it cannot hide below the limit.
    EXPECT_LT(worst, 0.05 * 32767);
}

TEST(SpeechAudio, PassesSpeechFormatThroughUnchanged)
{
    SpeechAudio convert(SpeechAudio::format());
    const std::vector<qint16> samples{0, 1000, -1000, 32767, -32767, 5};
    const QByteArray input = int16Samples(samples);
    // Split inside a sample: the half waits for the rest.
    QByteArray out = convert.convert(input.left(5));
    // The first call had two samples and one byte of -1000; this one brings its other byte and the
    // last three samples.
    out += convert.convert(input.mid(5));
    EXPECT_EQ(out, input);
}

// Plays a WAV file as if it were the microphone, then ends.
class FileCapture : public AudioCapture {
public:
    explicit FileCapture(QString path) : m_path(std::move(path)) {}

    // Converts the whole file before returning and leaves the first play() to the event loop, so
    // no audio is emitted from inside start(). Success is an empty optional; a text is the reason
    // for failure.
    std::optional<QString> start() override
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("sin archivo");
        const QByteArray wav = file.readAll();
        // The canonical header espeak-ng writes: format at 20, data after "data" and its size.
        QAudioFormat format;
        format.setSampleRate(int(qFromLittleEndian<quint32>(wav.constData() + 24)));
        format.setChannelCount(qFromLittleEndian<quint16>(wav.constData() + 22));
        format.setSampleFormat(QAudioFormat::Int16);
        // Skips the four letters and the four-byte size after them: with "data" at 36, the samples
        // start at 44. The size is not read; all bytes up to the end of the file count as samples.
        const qsizetype data = wav.indexOf("data") + 8;
        SpeechAudio convert(format);
        m_pcm = convert.convert(QByteArrayView(wav).sliced(data));
        QTimer::singleShot(0, this, [this] { play(); });
        return std::nullopt;
    }
    // A play() that is already queued then finds nothing to send and emits only ended().
    void stop() override { m_pcm.clear(); }

private:
    void play()
    {
        // A tenth of a second at a time, as a microphone delivers it.
        const QByteArray chunk = m_pcm.left(3200);
        // The chunk leaves the buffer before it is emitted, so a receiver that calls stop() in
        // response leaves it empty and the check below ends the playback.
        m_pcm.remove(0, chunk.size());
        if (!chunk.isEmpty())
            emit audio(chunk);
        if (m_pcm.isEmpty())
            emit ended();
        else
            QTimer::singleShot(0, this, [this] { play(); });
    }

    QString m_path;
    QByteArray m_pcm;
};

TEST(PocketRecognizer, HearsSpokenEnglish)
{
    const QString speaker = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    if (speaker.isEmpty() || !QFile::exists(PocketRecognizer::defaultModel() + "/en-us/mdef"))
        GTEST_SKIP() << "espeak-ng or the English speech model is not installed (scripts/setup installs both)";
    QTemporaryDir dir;
    const QString wav = dir.filePath("numbers.wav");
    ASSERT_EQ(QProcess::execute(speaker, {"-w", wav, "-s", "140", "one two three four five"}), 0);

    auto recognizer = std::make_unique<PocketRecognizer>([wav] { return std::make_unique<FileCapture>(wav); },
                                                         PocketRecognizer::defaultModel(), [] { return true; });
    Dictation dictation(std::move(recognizer), [] { return QStringLiteral("en"); });
    QList<QVariantMap> events;
    dictation.onUpdate = [&](const QVariantMap &event) { events << event; };
    dictation.start(QStringLiteral("en-US"));
    ASSERT_TRUE(corvane::test::waitUntil([&] { return !dictation.listening(); }, std::chrono::seconds(60)));

    ASSERT_GE(events.size(), 3);
    EXPECT_EQ(events.first(), (QVariantMap{{"listening", true}}));
    EXPECT_EQ(events.last(), (QVariantMap{{"listening", false}}));
    // The last event only says that listening is over; the final text is the one before it.
    // Partial results may precede both, hence "at least three" above.
    const QVariantMap final = events.at(events.size() - 2);
    ASSERT_TRUE(final.value("final").toBool());
    const QString heard = final.value("text").toString();
    // One word out of five is enough, so the result does not hang on how exactly the model hears a
    // synthetic voice.
    const QStringList words{"one", "two", "three", "four", "five"};
    EXPECT_TRUE(std::any_of(words.begin(), words.end(), [&](const QString &word) { return heard.contains(word); }))
        << heard.toStdString();
}

TEST(PocketRecognizer, OnlyEnglishIsOffered)
{
    PocketRecognizer recognizer({}, PocketRecognizer::defaultModel(), [] { return false; });
    EXPECT_FALSE(recognizer.supports("es-MX"));
    EXPECT_FALSE(recognizer.microphoneAvailable());
    if (QFile::exists(PocketRecognizer::defaultModel() + "/en-us/mdef")) {
        EXPECT_TRUE(recognizer.supports("en-GB"));
    }
}

TEST(PocketRecognizer, WithoutAMicrophoneThePageIsToldSo)
{
    Dictation dictation(std::make_unique<PocketRecognizer>(PocketRecognizer::CaptureFactory{},
                                                           PocketRecognizer::defaultModel(), [] { return false; }),
                        [] { return QStringLiteral("en"); });
    QList<QVariantMap> events;
    dictation.onUpdate = [&](const QVariantMap &event) { events << event; };
    dictation.start(QStringLiteral("en-US"));
    // Nothing is waited for: the refusal arrives before start() returns, as a single event, with
    // no "listening: true" ahead of it.
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].value("error").toString(), Dictation::microphoneRefusedText());
    EXPECT_EQ(events[0].value("listening"), QVariant(false));
}

} // namespace
