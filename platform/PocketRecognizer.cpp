/*
 * Turns captured sound into text on a decoding thread, while the capture, the listener and the run
 * number stay on the recognizer's own thread. start() queues begin(), then a feed() for each piece
 * of audio and an end() when the capture ends; their results are queued back to deliver(). The
 * decoder's queue keeps that order, so its state needs no lock. cancel() moves the run number on,
 * and a result that carries an older number is dropped on arrival.
 */
#include "platform/PocketRecognizer.h"

#include "platform/AudioCapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <pocketsphinx.h>

namespace corvane::platform {

// One pocketsphinx decoder, used on the decoding thread only. The model loads on first use.
class SpeechDecoder : public QObject {
public:
    explicit SpeechDecoder(QString model) : m_model(std::move(model)) {}

    ~SpeechDecoder() override
    {
        if (m_decoder)
            ps_free(m_decoder);
        if (m_config)
            cmd_ln_free_r(m_config);
    }

    // False when the model cannot be loaded.
    bool begin()
    {
        if (!m_decoder && !load())
            return false;
        m_text.clear();
        m_open = ps_start_utt(m_decoder) >= 0;
        return m_open;
    }

    // The text so far when it changed.
    std::optional<QString> feed(const QByteArray &pcm)
    {
        if (!m_open)
            return std::nullopt;
        // Bytes become 16-bit samples: 3200 bytes are 1600 samples, and an odd last byte is left
        // out. The two FALSE values keep the search on and say that this is not the whole
        // utterance.
        ps_process_raw(m_decoder, reinterpret_cast<const int16 *>(pcm.constData()), size_t(pcm.size() / 2), FALSE,
                       FALSE);
        return changed();
    }

    QString end()
    {
        if (m_open) {
            ps_end_utt(m_decoder);
            m_open = false;
            // Closing the utterance can still alter the hypothesis, so m_text is brought up to
            // date once more before it is returned.
            changed();
        }
        return m_text;
    }

    void drop()
    {
        // An utterance left open would make the next ps_start_utt() fail.
        if (m_open)
            ps_end_utt(m_decoder);
        m_open = false;
    }

private:
    bool load()
    {
        const QByteArray base = QFile::encodeName(m_model);
        m_config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", (base + "/en-us").constData(), "-lm",
                               (base + "/en-us.lm.bin").constData(), "-dict",
                               (base + "/cmudict-en-us.dict").constData(), "-logfn", "/dev/null", nullptr);
        if (m_config)
            m_decoder = ps_init(m_config);
        return m_decoder != nullptr;
    }

    std::optional<QString> changed()
    {
        int32 score = 0;
        const char *hypothesis = ps_get_hyp(m_decoder, &score);
        // No hypothesis counts as empty text, so silence at the start of a run reports nothing.
        const QString text = hypothesis ? QString::fromUtf8(hypothesis).trimmed() : QString();
        if (text == m_text)
            return std::nullopt;
        m_text = text;
        return text;
    }

    QString m_model;
    cmd_ln_t *m_config = nullptr;
    ps_decoder_t *m_decoder = nullptr;
    QString m_text;
    bool m_open = false;
};

QString PocketRecognizer::defaultModel()
{
    return QStringLiteral("/usr/share/pocketsphinx/model/en-us");
}

PocketRecognizer::PocketRecognizer(CaptureFactory capture, QString model, std::function<bool()> microphone)
    : m_capture(std::move(capture)), m_model(std::move(model)), m_microphone(std::move(microphone))
{
    if (!m_capture)
        m_capture = [] { return std::make_unique<MicrophoneCapture>(); };
    if (!m_microphone)
        m_microphone = &MicrophoneCapture::available;
    // Created without a parent, because moveToThread() refuses an object that has one; the
    // thread's finished signal deletes it instead.
    m_decoder = new SpeechDecoder(m_model);
    m_decoder->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_decoder, &QObject::deleteLater);
    m_thread.setObjectName(QStringLiteral("speech"));
    m_thread.start();
}

PocketRecognizer::~PocketRecognizer()
{
    cancel();
    m_thread.quit();
    // Tasks on the decoding thread post back to this object, so it must outlive them.
    m_thread.wait();
}

bool PocketRecognizer::microphoneAvailable() const
{
    return m_microphone();
}

// The separator matters: "en-GB" and "en_US" match, "enm" does not. The model counts as installed
// when its mdef file exists; nothing is loaded to find out.
bool PocketRecognizer::supports(const QString &locale) const
{
    // Debian ships only the US English model; any English is heard through it.
    return (locale == u"en" || locale.startsWith(u"en-") || locale.startsWith(u"en_"))
        && QFileInfo(m_model + QStringLiteral("/en-us/mdef")).isFile();
}

std::optional<QString> PocketRecognizer::start(const QString &, Listener listener)
{
    cancel();
    m_source = m_capture();
    if (std::optional<QString> failure = m_source->start()) {
        m_source.reset();
        return failure;
    }
    // Each task carries this number. On a new object cancel() above makes m_run 1 and this run 2;
    // a later cancel() makes it 3, so a late result of run 2 no longer matches in deliver().
    const quint64 run = ++m_run;
    m_listener = std::move(listener);
    SpeechDecoder *decoder = m_decoder;
    QMetaObject::invokeMethod(decoder, [this, decoder, run] {
        if (!decoder->begin())
            QMetaObject::invokeMethod(this, [this, run] {
                deliver(run, {{}, true, QCoreApplication::translate("Dictation", "No pude cargar el modelo de voz.")});
            });
    });
    connect(m_source.get(), &AudioCapture::audio, this, [this, decoder, run](const QByteArray &pcm) {
        QMetaObject::invokeMethod(decoder, [this, decoder, run, pcm] {
            if (std::optional<QString> text = decoder->feed(pcm))
                QMetaObject::invokeMethod(this, [this, run, text = *text] { deliver(run, {text, false, {}}); });
        });
    });
    connect(m_source.get(), &AudioCapture::ended, this, [this, decoder, run] {
        QMetaObject::invokeMethod(decoder, [this, decoder, run] {
            // Queued behind the audio already handed over, so the final text takes in all of it.
            const QString text = decoder->end();
            QMetaObject::invokeMethod(this, [this, run, text] { deliver(run, {text, true, {}}); });
        });
    });
    return std::nullopt;
}

void PocketRecognizer::stop()
{
    if (m_source)
        m_source->stop();
}

void PocketRecognizer::cancel()
{
    ++m_run;
    m_listener = nullptr;
    if (m_source) {
        m_source->disconnect(this);
        m_source.reset();
        SpeechDecoder *decoder = m_decoder;
        // Queued after the old run's audio and before the next run's begin(), which therefore
        // finds the utterance closed.
        QMetaObject::invokeMethod(decoder, [decoder] { decoder->drop(); });
    }
}

void PocketRecognizer::deliver(quint64 run, const Heard &heard)
{
    if (run != m_run || !m_listener)
        return;
    // The listener may end the run (and so clear itself) while it hears this.
    const Listener listener = m_listener;
    listener(heard);
}

} // namespace corvane::platform
