/*
 * Builds JSON documents for the tests and decodes them. The small builders nest into one snapshot,
 * a callback edits a copy of the agent, and the result is written as JSON text and read by the
 * decoder. A failed decoding can be had as a string, so a table of cases can compare it directly.
 * A separate fixture pins the locale and time zone of the whole process and puts both back after
 * each test.
 */
#pragma once

// Small runner documents for the model tests: the least that decodes, changed per case.

#include "link/DecodeError.h"
#include "link/SnapshotDecoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>

namespace corvane::test {

// Its project_id is the id that minimalProject gives, so the two fit together in one snapshot.
// Pass another id when a document needs several agents.
inline QJsonObject minimalAgent(const QString &id = QStringLiteral("a1"))
{
    return QJsonObject{{"id", id},          {"name", "Uno"}, {"kind", "claude"}, {"project_id", "p1"}, {"cwd", "/w"},
                       {"status", "ready"}, {"x", 0},        {"y", 0},           {"w", 400},           {"h", 300}};
}

inline QJsonObject minimalAccount()
{
    return QJsonObject{{"id", "c1"},
                       {"label", "Trabajo"},
                       {"color", "#ff8800"},
                       {"limits", QJsonObject{}},
                       {"tokens", QJsonObject{{"h5", 1}, {"d1", 2}, {"d7", 3}, {"d30", 4}}}};
}

inline QJsonObject minimalProject()
{
    return QJsonObject{{"id", "p1"}, {"name", "Web"}, {"path", "/src/web"}, {"is_git", true}};
}

// One project, one account and one agent.
inline QJsonObject minimalSnapshot()
{
    return QJsonObject{{"projects", QJsonArray{minimalProject()}},
                       {"accounts", QJsonArray{minimalAccount()}},
                       {"agents", QJsonArray{minimalAgent()}}};
}

inline QByteArray toJson(const QJsonObject &document)
{
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

inline Snapshot decode(const QByteArray &json)
{
    // A new decoder for each call, so no state can pass from one document to the next.
    SnapshotDecoder decoder;
    return decoder.decode(json);
}

inline Snapshot decode(const QJsonObject &document)
{
    return decode(toJson(document));
}

// The path a decoding failure names, or "decodes" when the document decodes.
inline std::string failure(const QByteArray &json)
{
    try {
        decode(json);
        // Reached only when nothing was thrown. An exception of another type than DecodeError is
        // not caught here and reaches the test.
        return "decodes";
    } catch (const DecodeError &error) {
        return error.path();
    }
}

// A change to one object of a fixture.
using Change = std::function<void(QJsonObject &)>;

inline QJsonObject changedAgent(const Change &change, const QJsonObject &agent = minimalAgent())
{
    QJsonObject copy = agent;
    change(copy);
    return copy;
}

inline QJsonObject snapshotWithAgent(const QJsonObject &agent)
{
    QJsonObject document = minimalSnapshot();
    // Replaces the whole list, so this agent is the only one and decodeAgent can take it at index
    // 0.
    document["agents"] = QJsonArray{agent};
    return document;
}

inline Agent decodeAgent(const Change &change)
{
    return decode(snapshotWithAgent(changedAgent(change))).agents.at(0);
}

// Dates and times read the same on every machine: Spanish texts, UTC.
class SpanishLocaleInUtc : public testing::Test {
protected:
    void SetUp() override
    {
        // A null array means that TZ was not set at all. TearDown tells this from a set but empty
        // value, and then removes the variable instead of writing it.
        m_zone = qgetenv("TZ");
        m_locale = QLocale();
        qputenv("TZ", "UTC");
        // The C library keeps the zone it has read, so it has to be told to read TZ again after
        // each change.
        tzset();
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    }
    void TearDown() override
    {
        QLocale::setDefault(m_locale);
        if (m_zone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_zone);
        tzset();
    }

private:
    QByteArray m_zone;
    QLocale m_locale;
};

} // namespace corvane::test
