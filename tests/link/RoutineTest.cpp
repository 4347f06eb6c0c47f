/*
 * Checks the Spanish text of a routine's schedule, the order in which routines are listed, and how
 * routines, browser settings, model catalogues and tools decode. The cadence and order tests build
 * Routine values directly, while the decoding tests add keys to minimalSnapshot() and pass the
 * document through decode(). The cadence tests share a locale fixture because the expected texts
 * depend on the language and, for a single run, on the time zone.
 */
#include "ModelFixtures.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// The initializer goes by position, so it depends on the order in which Routine::Schedule declares
// its members. All but the kind start empty, and a test fills in what its case needs.
Routine::Schedule schedule(const char *kind)
{
    return Routine::Schedule{kind, {}, {}, {}, {}};
}

class RoutineCadence : public SpanishLocaleInUtc {
protected:
    static QString cadence(Routine::Schedule s)
    {
        Routine routine;
        routine.schedule = std::move(s);
        return routine.cadence();
    }
};

TEST_F(RoutineCadence, Every)
{
    // No interval reads as one hour. Multiples of 60 are told in hours and the rest in minutes:
    // 120 gives 2 horas, 90 stays 90 minutos, and 0 counts as a multiple and gives 0 horas. For
    // one hour or one minute the number is left out.
    const std::pair<std::optional<qint64>, const char *> rows[] = {
        {std::nullopt, "Cada hora"}, {60, "Cada hora"},       {120, "Cada 2 horas"}, {90, "Cada 90 minutos"},
        {0, "Cada 0 horas"},         {15, "Cada 15 minutos"}, {1, "Cada minuto"},    {2, "Cada 2 minutos"},
    };
    for (const auto &[minutes, text] : rows) {
        Routine::Schedule s = schedule("every");
        s.minutes = minutes;
        // The -1 marks the row without an interval in a failure's output; no row has it as a
        // value.
        EXPECT_EQ(cadence(s), text) << minutes.value_or(-1);
    }
}

TEST_F(RoutineCadence, Daily)
{
    struct Row {
        const char *kind;
        std::optional<QString> time;
        std::optional<QList<qint64>> days;
        const char *text;
    };
    // A missing time reads as 09:00, and a given one is shown as it stands, even 7:5. Missing or
    // empty days mean every day. Days count from Sunday as 0 and act as a set: neither the order
    // 5, 1, 2, 3, 4 nor a doubled 1 changes Monday to Friday, 6 and 0 are told as dom, sáb, and 9
    // is passed over because no weekday has it.
    const Row rows[] = {
        {"daily", std::nullopt, std::nullopt, "Todos los días, 09:00"},
        {"daily", "7:5", QList<qint64>{}, "Todos los días, 7:5"},
        {"daily", "08:30", QList<qint64>{5, 1, 2, 3, 4}, "Lunes a viernes, 08:30"},
        {"daily", "08:30", QList<qint64>{1, 1, 2, 3, 4, 5}, "Lunes a viernes, 08:30"},
        {"daily", "08:30", QList<qint64>{0, 1, 2, 3, 4, 5, 6}, "Todos los días, 08:30"},
        {"daily", "22:00", QList<qint64>{6, 0}, "dom, sáb, 22:00"},
        {"daily", "22:00", QList<qint64>{3, 9}, "mié, 22:00"},
        {"weekly", std::nullopt, std::nullopt, "Todos los días, 09:00"},
    };
    for (const Row &row : rows) {
        Routine::Schedule s = schedule(row.kind);
        s.time = row.time;
        s.days = row.days;
        EXPECT_EQ(cadence(s), QString::fromUtf8(row.text)) << row.text;
    }
}

TEST_F(RoutineCadence, Once)
{
    Routine::Schedule s = schedule("once");
    // Without a moment the text is that of second 0, the start of 1970.
    EXPECT_EQ(cadence(s), "1 ene 1970, 0:00");
    s.at = 1'797'069'600; // 12 December 2026, 10:00 UTC
    EXPECT_EQ(cadence(s), "12 dic 2026, 10:00");
}

// The id is the name again, so the two routines called twin are alike in both.
Routine routine(const char *name, bool enabled, std::optional<double> nextRun)
{
    Routine r;
    r.id = QString::fromUtf8(name);
    r.name = QString::fromUtf8(name);
    r.enabled = enabled;
    r.nextRun = nextRun;
    return r;
}

TEST(RoutineOrder, EnabledFirstThenNextRunThenName)
{
    // Among the enabled, soon at 100 comes before late at 500, and those without a next run follow
    // by name. The routine paused early has the smallest time, 10, yet comes after all the enabled
    // ones. The twins tie on everything and both must stay.
    const QList<Routine> sent = {
        routine("paused early", false, 10),   routine("zeta", true, std::nullopt),  routine("Alfa", true, std::nullopt),
        routine("late", true, 500),           routine("soon", true, 100),           routine("alfa", true, std::nullopt),
        routine("twin", false, std::nullopt), routine("twin", false, std::nullopt),
    };
    QList<QString> order;
    QList<QString> ids;
    for (const Routine &r : bySchedule(sent))
        order << r.name;
    EXPECT_EQ(order, (QList<QString>{"soon", "late", "Alfa", "alfa", "zeta", "paused early", "twin", "twin"}));
}

TEST(RoutineDecoding, FieldsAndSchedule)
{
    QJsonObject document = minimalSnapshot();
    document["routines"] = QJsonArray{QJsonObject{
        {"id", "r1"},
        {"name", "Noche"},
        {"project_id", "p1"},
        {"agent_kind", "codex"},
        {"prompt", "Revisa"},
        {"schedule", QJsonObject{{"kind", "daily"}, {"time", "22:00"}, {"days", QJsonArray{1, 3}}, {"at", 5}}},
        {"into", "same_agent"},
        {"enabled", false},
        {"next_run", 1.5},
        {"last_error", "falló"}}};
    // Taking the first entry relies on the routine having decoded, since one that cannot be read
    // is left out of the list without failing the document.
    const Routine r = decode(document).routines->at(0);
    EXPECT_EQ(r.agentKind, Agent::Kind::codex);
    EXPECT_EQ(r.schedule, (Routine::Schedule{"daily", "22:00", QList<qint64>{1, 3}, {}, 5.0}));
    EXPECT_EQ(r.into, "same_agent");
    EXPECT_FALSE(r.enabled);
    EXPECT_EQ(r.nextRun, 1.5);
    EXPECT_EQ(r.lastError, "falló");
    EXPECT_FALSE(r.lastRun);
}

TEST(BrowserSettings, DecodeAndDefault)
{
    QJsonObject document = minimalSnapshot();
    // Missing settings stay missing: the defaults checked at the end belong to BrowserConfig and
    // are not filled in by the decoder.
    EXPECT_FALSE(decode(document).browserSettings);
    document["browser_settings"] = QJsonObject{{"enabled", false},
                                               {"visible", true},
                                               {"search", "custom"},
                                               {"custom_search", "https://s.example/search?q=%s"}};
    EXPECT_EQ(decode(document).browserSettings,
              (BrowserConfig{false, true, "custom", QStringLiteral("https://s.example/search?q=%s")}));
    EXPECT_EQ(BrowserConfig(), (BrowserConfig{true, false, "duckduckgo", std::nullopt}));
}

TEST(Catalogues, ClaudeModelsFallBackToTheBuiltInList)
{
    QJsonObject document = minimalSnapshot();
    const QList<QString> builtIn{"fable", "opus", "sonnet", "haiku"};
    const auto ids = [](const QList<ClaudeModel> &models) {
        QList<QString> result;
        for (const ClaudeModel &model : models)
            result << model.id;
        return result;
    };
    EXPECT_EQ(ids(ClaudeModel::catalogue(decode(document).claudeModels)), builtIn);
    // An empty list counts like a missing one, but a single entry is enough to replace the
    // built-in models entirely.
    document["claude_models"] = QJsonArray{};
    EXPECT_EQ(ids(ClaudeModel::catalogue(decode(document).claudeModels)), builtIn);
    document["claude_models"] = QJsonArray{QJsonObject{{"id", "o5"}, {"display_name", "Opus 5"}}};
    const Snapshot single = decode(document);
    EXPECT_EQ(ids(ClaudeModel::catalogue(single.claudeModels)), QList<QString>{"o5"});
    EXPECT_FALSE(single.claudeModels->at(0).efforts);
    EXPECT_FALSE(single.codexModels);
}

TEST(Catalogues, ToolsAndCodexModels)
{
    QJsonObject document = minimalSnapshot();
    const QJsonObject tool{{"id", "aider"},
                           {"name", "Aider"},
                           {"path", QJsonValue::Null},
                           {"resume", true},
                           {"install", "pip install aider"},
                           {"docs", "https://aider"}};
    document["clis"] = QJsonArray{tool};
    document["codex_models"] = QJsonArray{
        QJsonObject{{"id", "g5"}, {"display_name", "G5"}, {"is_default", true}, {"efforts", QJsonArray{}}}};
    const Snapshot snapshot = decode(document);
    // A null path is accepted and means that the tool is not installed.
    EXPECT_FALSE(snapshot.clis->at(0).installed());
    // An empty list of efforts is a value of its own; leaving the key out makes a Codex model
    // fail.
    EXPECT_EQ(snapshot.codexModels->at(0).efforts, QList<QString>{});
    EXPECT_EQ(snapshot.codexModels->at(0).isDefault, true);

    // Only docs differs from the first document, so the inequality shows that comparing snapshots
    // reaches down to this field.
    QJsonObject otherDocs = tool;
    otherDocs["docs"] = "https://aider/v2";
    document["clis"] = QJsonArray{otherDocs};
    EXPECT_NE(decode(document), snapshot);
}

} // namespace
