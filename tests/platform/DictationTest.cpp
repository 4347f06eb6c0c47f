/*
 * Checks Dictation from the outside by driving a fake recogniser and comparing the exact events
 * sent through onUpdate. A test calls start, which hands the fake a listener; the test then plays
 * results into that listener, and the events Dictation emits are collected in a list. Comparing
 * whole lists catches extra, missing and reordered events alike. The cases cover normal and
 * failing runs, refusals before capture, repeated start and stop calls, the choice of locale, and
 * destruction in the middle of a run.
 */
#include "platform/Dictation.h"

#include <QList>
#include <QLocale>

#include <gtest/gtest.h>

using corvane::platform::Dictation;
using corvane::platform::Recognizer;

namespace {

// A recogniser the test drives: it answers the questions as told and hands the test the
// listener of the run it started.
class FakeRecognizer : public Recognizer {
public:
    bool microphone = true;
    // The tests depend on this exact set: "fr-FR" has to stay out for the refusal case, and
    // "es-MX" has to be in for the locale picked from the page language to reach start.
    QStringList supported{QStringLiteral("en-US"), QStringLiteral("es-MX")};
    std::optional<QString> startFailure;
    QStringList starts;
    int stops = 0;
    int cancels = 0;
    Listener listener;

    bool microphoneAvailable() const override { return microphone; }
    bool supports(const QString &locale) const override { return supported.contains(locale); }
    std::optional<QString> start(const QString &locale, Listener heard) override
    {
        // Recorded ahead of the failure check, so an attempt that fails is still listed.
        starts << locale;
        if (startFailure)
            return startFailure;
        // Kept after the run ends and replaced only by the next successful start, so a test can
        // still deliver results after stop.
        listener = std::move(heard);
        return std::nullopt;
    }
    void stop() override { ++stops; }
    void cancel() override { ++cancels; }
};

using Events = QList<QVariantMap>;

QVariantMap listening(bool on)
{
    return {{QStringLiteral("listening"), on}};
}

QVariantMap text(const QString &words, bool final)
{
    return {{QStringLiteral("text"), words}, {QStringLiteral("final"), final}};
}

QVariantMap failed(const QString &error)
{
    return {{QStringLiteral("error"), error}};
}

// A refusal is one event carrying both keys, whereas a failure during a run arrives as two: the
// error, then listening false.
QVariantMap refused(const QString &error)
{
    return {{QStringLiteral("error"), error}, {QStringLiteral("listening"), false}};
}

struct Fixture {
    FakeRecognizer *recognizer = new FakeRecognizer;
    QString pageLanguage = QStringLiteral("es");
    // Dictation owns the fake; the raw pointer above is just for access and is valid while this
    // member lives. Members initialise in declaration order, so recognizer and pageLanguage must
    // stay above this line. The lambda reads pageLanguage when called, so a test may change it
    // after construction.
    Dictation dictation{std::unique_ptr<Recognizer>(recognizer), [this] { return pageLanguage; }};
    Events events;

    Fixture()
    {
        dictation.onUpdate = [this](const QVariantMap &event) { events << event; };
    }
    // Plays one result into the current run. Call it only after a start that succeeded, since
    // before that the fake holds no listener.
    void hear(const QString &words, bool final, std::optional<QString> error = {})
    {
        recognizer->listener({words, final, std::move(error)});
    }
};

// Each row: what the recogniser does after a start (and whether the user stops first), and
// the events the page must receive.
struct Case {
    const char *name;
    std::function<void(Fixture &)> act;
    Events expected;
};

TEST(Dictation, ReportsEveryRunInTheOrderThePageExpects)
{
    const QString boom = QStringLiteral("se cortó");
    // The lambdas capture boom by reference, which is fine because the rows are run within this
    // same function.
    const QList<Case> runs{
        {"partial then final",
         [](Fixture &f) { f.hear("uno", false), f.hear("uno dos", true); },
         {listening(true), text("uno", false), text("uno dos", true), listening(false)}},
        {"an empty result says nothing",
         [](Fixture &f) { f.hear("", false), f.hear("", true); },
         {listening(true), listening(false)}},
        {"text then a failure",
         [&](Fixture &f) { f.hear("uno", false), f.hear("", false, boom); },
         {listening(true), text("uno", false), failed(boom), listening(false)}},
        {"a final result that also fails reports both",
         [&](Fixture &f) { f.hear("uno", true, boom); },
         {listening(true), text("uno", true), failed(boom), listening(false)}},
        {"stopping keeps the last text and hides the failure it causes",
         [&](Fixture &f) {
             f.dictation.stop();
             f.hear("uno dos", true);
         },
         {listening(true), text("uno dos", true), listening(false)}},
        {"stopping hides the failure it causes",
         [&](Fixture &f) {
             f.dictation.stop();
             f.hear("", false, boom);
         },
         {listening(true), listening(false)}},
        {"results after the end are dropped",
         [&](Fixture &f) {
             // Holds the listener of this run separately, so results can be sent through it once
             // the final one has ended the run.
             auto late = f.recognizer->listener;
             f.hear("uno", true);
             late({"tarde", true, std::nullopt});
             late({"", false, boom});
         },
         {listening(true), text("uno", true), listening(false)}},
    };
    for (const Case &run : runs) {
        SCOPED_TRACE(run.name);
        // A new fixture for each row keeps events and listening state from leaking into the next.
        Fixture f;
        f.dictation.start(QStringLiteral("es-MX"));
        run.act(f);
        EXPECT_EQ(f.events, run.expected);
        EXPECT_FALSE(f.dictation.listening());
    }
}

TEST(Dictation, RefusesBeforeCaptureWithThePagesTexts)
{
    {
        Fixture f;
        f.recognizer->microphone = false;
        f.dictation.start(QStringLiteral("en-US"));
        EXPECT_EQ(f.events,
                  Events{refused("Corvane no tiene permiso para usar el micrófono. Actívalo en Configuración del "
                                 "sistema › Privacidad.")});
        // An empty list shows the refusal came before the recogniser was asked to start.
        EXPECT_TRUE(f.recognizer->starts.isEmpty());
    }
    {
        Fixture f;
        f.dictation.start(QStringLiteral("fr-FR"));
        EXPECT_EQ(f.events, Events{refused("El dictado no está disponible para este idioma.")});
        EXPECT_TRUE(f.recognizer->starts.isEmpty());
    }
    {
        Fixture f;
        f.recognizer->startFailure = QStringLiteral("El dispositivo está ocupado.");
        f.dictation.start(QStringLiteral("en-US"));
        EXPECT_EQ(f.events, Events{refused("El dispositivo está ocupado.")});
        EXPECT_FALSE(f.dictation.listening());
    }
}

TEST(Dictation, StartWhileListeningAndStopWhileIdleDoNothing)
{
    Fixture f;
    f.dictation.stop();
    EXPECT_EQ(f.recognizer->stops, 0);
    f.dictation.start(QStringLiteral("en-US"));
    f.dictation.start(QStringLiteral("es-MX"));
    // Only the first locale appears, so the second start neither restarts the run nor switches its
    // language.
    EXPECT_EQ(f.recognizer->starts, QStringList{"en-US"});
    EXPECT_EQ(f.events, Events{listening(true)});

    // A second run after the first ended starts afresh, and its stop is not carried over.
    f.dictation.stop();
    f.hear("", true);
    f.dictation.start(QStringLiteral("en-US"));
    f.hear("", false, QStringLiteral("falló"));
    // The first run gave listening true and false, with nothing for its empty final result, so
    // mid(2) leaves just the second run. A stop remembered from the first run would hide the
    // "falló" event here.
    EXPECT_EQ(f.events.mid(2), (Events{listening(true), failed("falló"), listening(false)}));
}

TEST(Dictation, ChoosesTheLocale)
{
    EXPECT_EQ(Dictation::chooseLocale("fr-FR", "es"), "fr-FR");
    EXPECT_EQ(Dictation::chooseLocale("", "es"), "es-MX");
    // With no request and a page not in Spanish, the system locale is expected with a hyphen, for
    // example "de_DE" as "de-DE". Computing it here keeps the test independent of the machine's
    // language.
    EXPECT_EQ(Dictation::chooseLocale("", "en"), QLocale::system().name().replace('_', '-'));

    Fixture f;
    f.pageLanguage = QStringLiteral("es");
    f.dictation.start(QString());
    EXPECT_EQ(f.recognizer->starts, QStringList{"es-MX"});
}

TEST(Dictation, GoingAwayWhileListeningSendsNothing)
{
    // Declared outside the inner scope so that it outlives the Dictation whose callback writes to
    // it.
    Events events;
    auto *recognizer = new FakeRecognizer;
    Recognizer::Listener late;
    {
        Dictation dictation(std::unique_ptr<Recognizer>(recognizer), [] { return QStringLiteral("en"); });
        dictation.onUpdate = [&](const QVariantMap &event) { events << event; };
        dictation.start(QStringLiteral("en-US"));
        // Copied out now because the fake belongs to the Dictation and must not be touched after
        // the scope closes.
        late = recognizer->listener;
    }
    late({"tarde", true, std::nullopt});
    // The single event is the one from start: neither the destructor nor the late result adds
    // another.
    EXPECT_EQ(events, Events{listening(true)});
}

} // namespace
