/*
 * Checks which ready-made orders a new-agent sheet suggests for a project's pull request,
 * uncommitted changes and past conversations. Tests edit the fixture's snapshot, then call
 * offered(), which builds a new model from it and returns the suggestions. Comparisons use
 * "id=label" strings or the first suggestion's fields. The sorting of conversations is also
 * checked by itself.
 */
#include "SheetFixture.h"

#include "sheets/NewAgentSheetModel.h"
#include "sheets/Starters.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// The defaults describe a free claude conversation in "web", so a test names just what differs.
// The title is read as UTF-8 because it may hold accents; without an agent the conversation counts
// as free.
PastSession conversation(const char *id, double at, const char *project = "web", Agent::Kind kind = Agent::Kind::claude,
                         const char *title = "Arreglar el login", const char *agent = nullptr)
{
    PastSession session;
    session.id = QString::fromLatin1(id);
    session.title = QString::fromUtf8(title);
    session.updatedAt = at;
    session.projectId = QString::fromLatin1(project);
    session.kind = kind;
    if (agent)
        session.agentId = QString::fromLatin1(agent);
    return session;
}

PullRequest pullRequest(const char *state, const char *checks = nullptr, const char *review = nullptr)
{
    PullRequest pr;
    pr.number = 12;
    pr.title = QStringLiteral("Pago con tarjeta");
    pr.state = QString::fromLatin1(state);
    if (checks)
        pr.checks = QString::fromLatin1(checks);
    if (review)
        pr.review = QString::fromLatin1(review);
    return pr;
}

// Joins id and label, so one comparison covers both, along with the number and order of the
// suggestions.
QStringList labels(const QList<Starter> &starters)
{
    QStringList list;
    for (const Starter &starter : starters)
        list << starter.id + u'=' + starter.label;
    return list;
}

class StartersTest : public SheetFixture {
protected:
    // A new model is made on each call, so a change to the snapshot takes effect at the next call
    // and nothing carries over from the last.
    QList<Starter> offered(Agent::Kind kind, const char *folder = nullptr, const QList<PastSession> &sessions = {})
    {
        NewAgentSheetModel model(defaults);
        NewAgentRequest request;
        request.kind = kind;
        request.projectID = QStringLiteral("web");
        if (folder)
            request.folder = QString::fromLatin1(folder);
        model.appear(request, snapshot, {});
        return Starters::suggestions(model, snapshot, sessions);
    }

    // A reference into the snapshot, so assigning through it changes what offered() sees. It needs
    // the first project to have a repo, as "web" does on the sample board.
    RepoStatus &root() { return *snapshot.projects[0].repo; }
};

TEST_F(StartersTest, ThePullRequestGivesOneEntryByItsTrouble)
{
    struct Case {
        PullRequest pr;
        QStringList offered;
    };
    // Failing checks win over requested changes, so the first case yields "checks" alone, draft or
    // not. Merged and closed requests give nothing, even with failing checks.
    const Case cases[] = {
        {pullRequest("draft", "failing", "changes_requested"), {u"checks=Arreglar las pruebas del PR #12"_qs}},
        {pullRequest("open", nullptr, "changes_requested"), {u"review=Atender la revisión del PR #12"_qs}},
        {pullRequest("open"), {u"pr=Seguir con el PR #12"_qs}},
        {pullRequest("merged", "failing"), {}},
        {pullRequest("closed"), {}},
    };
    for (const Case &c : cases) {
        root().pullRequest = c.pr;
        EXPECT_EQ(labels(offered(Agent::Kind::claude)), c.offered) << c.pr.state.toStdString();
    }
    root().pullRequest = pullRequest("draft", "failing");
    EXPECT_EQ(offered(Agent::Kind::claude).first().order,
              u"Las pruebas del PR #12 («Pago con tarjeta») están fallando. Revisa por qué y arréglalas."_qs);
}

TEST_F(StartersTest, ChangesFollowTheChosenFolderAndComeAfterThePullRequest)
{
    // One change has a singular label of its own, without the number.
    root().changes = 1;
    EXPECT_EQ(labels(offered(Agent::Kind::cli)), QStringList{u"changes=Revisar el cambio sin commit"_qs});
    root().changes = 5;
    root().pullRequest = pullRequest("open");
    EXPECT_EQ(labels(offered(Agent::Kind::cli)),
              (QStringList{u"pr=Seguir con el PR #12"_qs, u"changes=Revisar 5 cambios sin commit"_qs}));
    // The folder's own repository counts, not the project's.
    (*snapshot.projects[0].folders)[0].repo->changes = 2;
    // The project still has five changes and an open pull request, yet "api" offers its own two
    // changes alone. "docs" has no repository and offers nothing rather than falling back to the
    // project.
    EXPECT_EQ(labels(offered(Agent::Kind::cli, "api")), QStringList{u"changes=Revisar 2 cambios sin commit"_qs});
    EXPECT_TRUE(offered(Agent::Kind::cli, "docs").isEmpty());
}

TEST_F(StartersTest, TheNewestFreeConversationOfTheSameProjectAndKindIsOffered)
{
    // Sorted by time this gives held, codex, elsewhere, new, old. For claude in "web", "held"
    // drops out for its agent, "codex" for its kind and "elsewhere" for its project, so "new"
    // comes before "old".
    const QList<PastSession> sessions = Starters::newestFirst({
        conversation("old", 5),
        conversation("held", 9, "web", Agent::Kind::claude, "t", "a1"),
        conversation("codex", 9, "web", Agent::Kind::codex, "Del otro lado"),
        conversation("elsewhere", 8, "notes"),
        conversation("new", 7, "web", Agent::Kind::claude,
                     "Una conversación con un título bastante más largo que cuarenta caracteres"),
    });
    const QList<Starter> claude = offered(Agent::Kind::claude, nullptr, sessions);
    ASSERT_EQ(claude.size(), 1);
    EXPECT_EQ(claude.first().session->id, u"new"_qs);
    // The label keeps the first 40 characters of the title, here ending in the space after
    // "bastante". The resuming text below keeps 60, which cuts "cuarenta" to "cuaren".
    EXPECT_EQ(claude.first().label, u"Retomar «Una conversación con un título bastante »"_qs);
    EXPECT_EQ(Starters::resuming(*claude.first().session),
              u"Retoma «Una conversación con un título bastante más largo que cuaren»"_qs);
    EXPECT_EQ(offered(Agent::Kind::codex, nullptr, sessions).first().session->id, u"codex"_qs);
    EXPECT_TRUE(offered(Agent::Kind::cli, nullptr, sessions).isEmpty());
    // A folder the project does not have does not hide its conversations.
    EXPECT_TRUE(offered(Agent::Kind::claude, "missing", sessions).size() == 1);
}

TEST(StartersOrder, NewestFirstKeepsTheRunnersOrderForEqualTimes)
{
    QStringList order;
    // "b" and "c" share the time 9 and must stay in the order given, so the sort has to be stable.
    for (const PastSession &session : Starters::newestFirst(
             {conversation("a", 5), conversation("b", 9), conversation("c", 9), conversation("d", 7)}))
        order << session.id;
    EXPECT_EQ(order, (QStringList{u"b"_qs, u"c"_qs, u"d"_qs, u"a"_qs}));
}

} // namespace
