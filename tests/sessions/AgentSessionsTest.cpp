/*
 * Checks the three steps an agent's conversations go through: reading the runner's reply, choosing
 * and ordering what the list shows, and wording how long ago a conversation changed. Choosing and
 * wording run on plain values, while reading goes through a fake runner whose canned reply has to
 * be set before the read is run.
 */
#include "sessions/AgentSessions.h"
#include "link/DecodeError.h"
#include "link/RunnerError.h"
#include "support/FakeRunner.h"
#include "support/RunTask.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using namespace AgentSessions;

AgentSession session(QString id, QString title, double updatedAt)
{
    return AgentSession{std::move(id), std::move(title), updatedAt};
}

QStringList ids(const QList<AgentSession> &sessions)
{
    QStringList list;
    for (const AgentSession &s : sessions)
        list << s.id;
    return list;
}

TEST(AgentSessions, ShownListsTitledAndCurrentConversationsNewestFirst)
{
    const QList<AgentSession> sessions{
        session("a", "Búsqueda de archivos", 100),
        session("b", "Arreglar tests", 300),
        session("c", "", 400),
        session("d", "Otra", 200),
        session("e", "Empate", 200),
    };
    struct Case {
        std::optional<QString> current;
        QString query;
        QStringList shown;
    };
    // Conversation c has no title, so it shows just while it is the current one; d and e tie at
    // 200 and keep their given order. The query is trimmed and matched without case or accents, as
    // one piece of text: "archivos de" finds nothing in "Búsqueda de archivos".
    const std::vector<Case> cases{
        {std::nullopt, "", {"b", "d", "e", "a"}},
        {"c", "", {"c", "b", "d", "e", "a"}},
        {"b", "busq", {"a"}},
        {"b", "BÚSQ", {"a"}},
        {"b", " \tbusq ", {"a"}},
        {"b", "archivos de", {}},
        {"b", "   ", {"b", "d", "e", "a"}},
        {"b", "xyz", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ids(shown(sessions, c.current, c.query)), c.shown) << c.query.toStdString();
}

TEST(AgentSessions, AgoIsShort)
{
    const double now = 1'000'000;
    // Ages round down: 3599 s reads 59 min and 86399 s reads 23 h. A time ahead of now, an
    // absurdly large age and NaN fall back to "ahora".
    const std::vector<std::pair<double, QString>> cases{
        {59, "ahora"},  {-300, "ahora"},          {60, "1 min"},    {3599, "59 min"}, {3600, "1 h"}, {86399, "23 h"},
        {86400, "1 d"}, {400 * 86400.0, "400 d"}, {1e300, "ahora"},
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(ago(now - seconds, now), text) << seconds;
    EXPECT_EQ(ago(std::nan(""), now), "ahora");
}

TEST(AgentSessions, ReadsOnlyAPlain200ListAndPutsTheIdInOneSegment)
{
    test::FakeRunner runner;
    const QString path = QStringLiteral("api/agents/a%2Fb/sessions");
    runner.reply("GET", path,
                 test::FakeReply::json(QJsonArray{QJsonObject{{"id", "s1"}, {"title", "t"}, {"updated_at", 5}}}));
    const QList<AgentSession> read = test::runTask(AgentSessions::read(runner.endpoint(), "a/b"));
    EXPECT_EQ(ids(read), QStringList{"s1"});

    // The body is a valid empty list, so it is the status alone that fails the read.
    runner.reply("GET", path, test::FakeReply::json(QJsonArray{}, 201));
    try {
        test::runTask(AgentSessions::read(runner.endpoint(), "a/b"));
        ADD_FAILURE() << "a 201 reply was read";
    } catch (const RunnerError &error) {
        EXPECT_EQ(error.message(), "No pude leer sus conversaciones.");
    }

    // One entry without updated_at fails the whole list.
    EXPECT_THROW(decode(R"([{"id":"s1","title":"t"}])"), DecodeError);
    EXPECT_THROW(decode(R"({"sessions":[]})"), DecodeError);
    EXPECT_TRUE(decode("[]").isEmpty());
}

} // namespace
} // namespace corvane
