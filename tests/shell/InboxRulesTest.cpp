/*
 * Checks the rules behind the inbox page without building its widgets. InboxLists sorts the agents
 * into waiting, failed and done and words the hint for them, InboxMark keeps the keyboard's place
 * among the waiting ones, and InboxCardModel turns one agent into the texts, buttons and links of
 * its card. The small builders at the top make agents with a pull request or a pending question.
 * Whether a result is unseen is passed in as a set of agent ids, so the same agent can be tried
 * both ways.
 */
#include "card/StatusSummary.h"
#include "shell/InboxCardModel.h"
#include "shell/InboxLists.h"

#include "../store/StoreFixture.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// Takes the agent by value and returns the changed copy, so calls can be nested inside a list.
// Number 42 and its address are fixed because the link test expects both.
Agent withPullRequest(Agent agent, const QString &state)
{
    PullRequest pr;
    pr.number = 42;
    pr.url = QStringLiteral("https://example.com/pr/42");
    pr.state = state;
    agent.pullRequest = pr;
    return agent;
}

// By default the question has an input with nothing in it. Passing std::nullopt gives a question
// with no input at all, which the card has to cope with as well.
Question ask(const QString &tool, std::optional<Question::Input> input = Question::Input{})
{
    return Question{QStringLiteral("q-") + tool, tool, std::move(input)};
}

// A waiting agent with exactly one question. Callers that need another status change it
// afterwards.
Agent asking(const QString &id, Question question)
{
    Agent value = agent(id, Status::needsYou);
    value.permissions = QList<Question>{std::move(question)};
    return value;
}

using InboxListsTest = StoreTest;

// Sorts one snapshot that holds an agent for every list and several that belong in none.
TEST_F(InboxListsTest, SortsAgentsIntoWaitingFailedAndDone)
{
    Agent published = agent(QStringLiteral("published"), Status::ready);
    published.artifactUrl = QStringLiteral("https://claude.ai/x");
    store->apply(snapshotOf({
        agent(QStringLiteral("w2"), Status::needsYou),
        withPullRequest(agent(QStringLiteral("merged"), Status::ready), QStringLiteral("merged")),
        agent(QStringLiteral("err"), Status::error),
        withPullRequest(agent(QStringLiteral("pr"), Status::ready), QStringLiteral("draft")),
        agent(QStringLiteral("fresh"), Status::ready),
        agent(QStringLiteral("w1"), Status::needsYou),
        published,
        agent(QStringLiteral("idle"), Status::ready),
        withPullRequest(agent(QStringLiteral("working-pr"), Status::working), QStringLiteral("open")),
    }));
    // The reverse of their order in the snapshot, so the result shows that waiting agents follow
    // the sidebar.
    store->setSidebarOrder({QStringLiteral("w1"), QStringLiteral("w2")});
    // Marked in the opposite order to the snapshot, where "pr" comes before "fresh". The done list
    // has to follow the snapshot and not the marking.
    for (const char *id : {"fresh", "pr"})
        store->markUnseen(QString::fromLatin1(id));
    // Results that were unseen before the agent started waiting or failed: listed there only.
    QSet<QString> unseen = store->unseen();
    unseen << QStringLiteral("w1") << QStringLiteral("err");

    // "pr" is both unseen and has an open pull request, and a draft counts as open, yet it is
    // listed once. "published" gets in through its artifact although it was seen. "merged", "idle"
    // and "working-pr" are left out: the first is no longer open, the second has nothing to show,
    // and the third is still working.
    const InboxLists lists = InboxLists::from(store->pending(), store->snapshot.peek().agents, unseen);
    EXPECT_EQ(ids(lists.waiting), (QStringList{"w1", "w2"}));
    EXPECT_EQ(ids(lists.failed), (QStringList{"err"}));
    // Unseen results first in snapshot order, then open pull requests and artifacts, each once.
    EXPECT_EQ(ids(lists.done), (QStringList{"pr", "fresh", "published"}));
    EXPECT_FALSE(lists.empty());

    // A ready agent with nothing unseen, no pull request and no artifact does not appear, so the
    // page counts as empty even though the snapshot does not.
    store->apply(snapshotOf({agent(QStringLiteral("idle"), Status::ready)}));
    EXPECT_TRUE(InboxLists::of(*store).empty());
}

// The line under the title says what the page lists: with nobody waiting, it names what the
// sections below hold rather than promising that something will appear.
TEST(InboxHintTest, SaysWhatTheListHolds)
{
    const Agent waits = agent(QStringLiteral("w"), Status::needsYou);
    const Agent failed = agent(QStringLiteral("e"), Status::error);
    const Agent done = agent(QStringLiteral("r"), Status::ready);
    // The lists are given in the order waiting, failed, done. As soon as someone waits, the hint
    // is about the keys, whatever the other two hold. Otherwise it names just the sections that
    // have entries, joined with "y" when both do.
    const std::vector<std::pair<InboxLists, QString>> cases = {
        {{},
         QStringLiteral("Nadie te espera. Cuando un agente pida permiso, te pregunte algo o termine sin que lo "
                        "veas, aparece aquí.")},
        {{{waits}, {failed}, {done}},
         QStringLiteral("Contesta desde aquí o abre su tarjeta. ↑ y ↓ eligen, Ctrl+↩ permite y ↩ abre su tarjeta.")},
        {{{}, {failed}, {}}, QStringLiteral("Nadie te espera. Abajo, los agentes que tuvieron un error.")},
        {{{}, {}, {done}}, QStringLiteral("Nadie te espera. Abajo, los resultados para revisar.")},
        {{{}, {failed}, {done}},
         QStringLiteral("Nadie te espera. Abajo, los agentes que tuvieron un error y los resultados para revisar.")},
    };
    for (const auto &[lists, hint] : cases)
        EXPECT_EQ(lists.hint(), hint);
}

// Builds the waiting list from ids alone, as the mark follows agents by their id and position.
QList<Agent> waitingOf(std::initializer_list<const char *> names)
{
    QList<Agent> out;
    for (const char *name : names)
        out << agent(QString::fromLatin1(name), Status::needsYou);
    return out;
}

// The return value of up() and down() says whether the key was used up. The position is read with
// settle(), which gives no value on an empty list.
TEST(InboxMarkTest, ArrowsStopAtTheEndsAndDownPassesOnAnEmptyList)
{
    InboxMark mark;
    EXPECT_FALSE(mark.settle({}));
    // On an empty list the down key is passed on, unlike the up key on the next line.
    EXPECT_FALSE(mark.down({}));
    EXPECT_TRUE(mark.up({})); // always consumed

    const QList<Agent> three = waitingOf({"a", "b", "c"});
    EXPECT_EQ(mark.settle(three), 0);
    EXPECT_TRUE(mark.up(three));
    EXPECT_EQ(mark.settle(three), 0);
    // From 0, three steps down give 1, 2 and again 2, as the list has three entries. The third
    // press is still used up although the mark does not move, so it does not leave the list.
    mark.down(three);
    mark.down(three);
    EXPECT_TRUE(mark.down(three));
    EXPECT_EQ(mark.settle(three), 2);
    EXPECT_EQ(mark.agentID(), QStringLiteral("c"));
}

// The mark remembers both an agent and a place. While the agent is in the list the mark follows
// it, and once it has gone the place decides.
TEST(InboxMarkTest, FollowsItsAgentWhenTheListChangesUnderIt)
{
    InboxMark mark;
    mark.settle(waitingOf({"a", "b", "c"}));
    // The first settle() puts the mark on a at 0, and this step moves it to b at 1.
    mark.down(waitingOf({"a", "b", "c"})); // on b
    // Another agent starts waiting above it: the mark stays on b.
    EXPECT_EQ(mark.settle(waitingOf({"z", "a", "b", "c"})), 2);
    EXPECT_EQ(mark.agentID(), QStringLiteral("b"));
    // b is answered and leaves: the mark falls to the entry now at its place.
    EXPECT_EQ(mark.settle(waitingOf({"z", "a", "c"})), 2);
    EXPECT_EQ(mark.agentID(), QStringLiteral("c"));
    // The list shrinks below the mark: clamped to the last entry, and ↑ moves at once.
    EXPECT_EQ(mark.settle(waitingOf({"z", "a"})), 1);
    mark.up(waitingOf({"z", "a"}));
    EXPECT_EQ(mark.agentID(), QStringLiteral("z"));
}

// One row of the table below. The expected state and button title are kept as UTF-8, since "Abrió"
// and "Publicó" are not plain ASCII.
struct StateCase {
    const char *name;
    Agent agent;
    bool unseen;
    const char *state;
    bool answerable;
    const char *headerButton;
};

TEST(InboxCardModelTest, StateAnswerabilityAndHeaderButton)
{
    Question::Input bash;
    bash.command = QStringLiteral("ls -la");
    Question::Input edit;
    edit.filePath = QStringLiteral("a.txt");
    edit.oldString = QStringLiteral("x");
    edit.newString = QStringLiteral("y");
    // A change with no file path: there is no subject to show, but the change itself tells the
    // user what is being asked.
    Question::Input changeOnly;
    changeOnly.oldString = QStringLiteral("x");
    changeOnly.newString = QStringLiteral("y");
    // A description alone is not enough to answer from the inbox, because it does not show what
    // would be run or changed.
    Question::Input nothing;
    nothing.description = QStringLiteral("solo una descripción");
    // The list of permissions exists but holds no question, which differs from an agent with no
    // list.
    Agent emptyList = agent(QStringLiteral("e"), Status::needsYou);
    emptyList.permissions = QList<Question>{};
    Agent failedAsking = asking(QStringLiteral("f"), ask(QStringLiteral("Bash"), bash));
    // The question stays in place, so this agent both failed and has something to answer.
    failedAsking.status = Status::error;

    // The state text is picked in order: an error first, then an unseen result, then what is being
    // asked, then the pull request. Answering is judged apart from that, so "Tuvo un error" and
    // "Resultado nuevo" can both stand beside an answerable request. It takes a request with a
    // subject or a change; questions, plans and elicitations are refused even with a command. The
    // button says "Contestar en su tarjeta" when there is a question that cannot be answered here,
    // and "Ver tarjeta" otherwise, including the empty list.
    const std::vector<StateCase> cases = {
        {"bash command", asking("a", ask("Bash", bash)), false, "Pide permiso", true, "Ver tarjeta"},
        {"edit", asking("a", ask("Edit", edit)), false, "Pide permiso", true, "Ver tarjeta"},
        {"a change without subject", asking("a", ask("Edit", changeOnly)), false, "Pide permiso", true, "Ver tarjeta"},
        {"no subject, no change", asking("a", ask("Bash", nothing)), false, "Pide permiso", false,
         "Contestar en su tarjeta"},
        {"no input", asking("a", ask("Bash", std::nullopt)), false, "Pide permiso", false, "Contestar en su tarjeta"},
        {"question", asking("a", ask("AskUserQuestion", bash)), false, "Te pregunta algo", false,
         "Contestar en su tarjeta"},
        {"plan", asking("a", ask("ExitPlanMode", bash)), false, "Te pregunta algo", false, "Contestar en su tarjeta"},
        {"elicitation", asking("a", ask("mcp__x__elicitation", bash)), false, "Te pregunta algo", false,
         "Contestar en su tarjeta"},
        {"empty permissions", emptyList, false, "Pide permiso", false, "Ver tarjeta"},
        {"error wins over unseen", failedAsking, true, "Tuvo un error", true, "Ver tarjeta"},
        {"unseen result", agent("r", Status::ready), true, "Resultado nuevo", false, "Ver tarjeta"},
        {"waiting and unseen", asking("a", ask("Bash", bash)), true, "Resultado nuevo", true, "Ver tarjeta"},
        {"open pull request", withPullRequest(agent("r", Status::ready), "open"), false, "Abrió un PR", false,
         "Ver tarjeta"},
        {"merged pull request", withPullRequest(agent("r", Status::ready), "merged"), false, "Publicó algo", false,
         "Ver tarjeta"},
    };
    for (const StateCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The agent's own id is what makes it unseen, so the set is built from the case's agent.
        const QSet<QString> unseen = c.unseen ? QSet<QString>{c.agent.id} : QSet<QString>{};
        const InboxCardModel model = InboxCardModel::of(c.agent, unseen, {project(QStringLiteral("p1"))});
        EXPECT_EQ(model.state, QString::fromUtf8(c.state));
        EXPECT_EQ(model.answerable, c.answerable);
        EXPECT_EQ(model.headerButton, QString::fromUtf8(c.headerButton));
        ASSERT_TRUE(model.project);
    }
}

// Long requests are cut, but each cut reports how many lines it left out, so nobody grants a
// request without being told there is more.
TEST(InboxCardModelTest, RequestBlocksNeverHideLinesSilently)
{
    Question::Input bash;
    bash.command = QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix");
    bash.description = QStringLiteral("Lista todo");
    const InboxCardModel command = InboxCardModel::of(asking("a", ask("Bash", bash)), {}, {});
    EXPECT_EQ(command.asks(), QStringLiteral("Quiere correr"));
    // Six lines of command become the first four and a count of 2, which the mark turns into "+2
    // líneas".
    EXPECT_EQ(command.subject(), (Excerpt{QStringLiteral("one\ntwo\nthree\nfour"), 2}));
    EXPECT_EQ(command.subject()->hiddenMark(), QStringLiteral("+2 líneas"));
    EXPECT_EQ(command.description(), QStringLiteral("Lista todo"));
    // A command replaces nothing, so there is no change block.
    EXPECT_FALSE(command.changeBlock());

    Question::Input edit;
    edit.filePath = QStringLiteral("src/a.cpp");
    edit.oldString = QStringLiteral("o1\no2\no3\no4\no5");
    edit.newString = QStringLiteral("n1\n\nn3");
    const InboxCardModel change = InboxCardModel::of(asking("a", ask("Edit", edit)), {}, {});
    EXPECT_EQ(change.asks(), QStringLiteral("Quiere usar Edit"));
    EXPECT_EQ(change.subject(), (Excerpt{QStringLiteral("src/a.cpp"), 0}));
    // Removed and added lines are cut separately. Of the five old lines four are shown and one is
    // hidden, while the three new lines all fit, including the empty one, which keeps its "+ ".
    // The total hidden is 1, and the mark uses the singular.
    EXPECT_EQ(change.changeBlock(),
              (Excerpt{QStringLiteral("\u2212 o1\n\u2212 o2\n\u2212 o3\n\u2212 o4\n+ n1\n+ \n+ n3"), 1}));
    EXPECT_EQ(change.changeBlock()->hiddenMark(), QStringLiteral("+1 línea"));

    Question::Input write;
    write.filePath = QStringLiteral("b.txt");
    write.content = QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12");
    // The content of a new file has no signs in front and a longer limit: ten of the twelve lines
    // are shown and 2 are counted as hidden.
    EXPECT_EQ(InboxCardModel::change(write), (Excerpt{QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10"), 2}));
    // With nothing to change there is no block at all, rather than an empty one.
    EXPECT_EQ(InboxCardModel::change(Question::Input{}), std::nullopt);
}

// The text is stripped of its Markdown before the last two lines are chosen, so lines that hold
// only signs do not use up a place.
TEST(InboxCardModelTest, LastLinesKeepsTheWordsOfTheLastTwoLines)
{
    // In the first case the heading and list signs, the stars and the backticks go, while their
    // words stay. In the third, both "\r\n" and the line separator U+2028 end a line, so a, b and
    // c are three lines and the last two remain. In the fourth, "---" and "***" leave no words and
    // drop out, so the quote above them is the answer.
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("Intro\n\n## Hecho **ya**\n- Cambié `main.cpp`\n"),
         QStringLiteral("Hecho ya\nCambié main.cpp")},
        {QStringLiteral("solo una"), QStringLiteral("solo una")},
        {QStringLiteral("a\r\nb\u2028c"), QStringLiteral("b\nc")},
        {QStringLiteral("\t> cita  \n---\n***"), QStringLiteral("cita")},
        {QString(), QString()},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(InboxCardModel::lastLines(text), expected) << text.toStdString();
}

// Shows which of the agent's two texts the card's middle uses, and how many lines it gets.
TEST(InboxCardModelTest, MiddleTextFollowsStatusAndUnseen)
{
    Agent failed = agent(QStringLiteral("f"), Status::error);
    failed.lastMessage = QStringLiteral("Se cayó la red");
    // For a failed agent, being unseen does not matter: the reason is shown whole.
    EXPECT_EQ(InboxCardModel::of(failed, {failed.id}, {}).middleText(), QStringLiteral("Se cayó la red"));

    Agent done = agent(QStringLiteral("d"), Status::ready);
    done.detail = QStringLiteral("detalle");
    done.lastMessage = QStringLiteral("uno\ndos\ntres");
    const InboxCardModel fresh = InboxCardModel::of(done, {done.id}, {});
    // An unseen result shows the end of what the agent said, "dos" and "tres" out of three lines,
    // and leaves the detail aside. Once seen, the detail takes its place with room for 5 lines
    // instead of 3.
    EXPECT_EQ(fresh.middleText(), QStringLiteral("dos\ntres"));
    EXPECT_EQ(fresh.middleLines(), 3);
    const InboxCardModel seen = InboxCardModel::of(done, {}, {});
    EXPECT_EQ(seen.middleText(), QStringLiteral("detalle"));
    EXPECT_EQ(seen.middleLines(), 5);
    // The detail is now set but empty. It has to count as no text, the same as a missing one, or
    // the card would show a blank block.
    done.detail = QString();
    done.lastMessage.reset();
    EXPECT_EQ(InboxCardModel::of(done, {}, {}).middleText(), std::nullopt);
}

// A failed agent's card states the same cause as its card, tile and sidebar row: the
// runner's report comes first, read for a known cause.
TEST(InboxCardModelTest, FailedAgentStatesTheCauseItsCardStates)
{
    struct Case {
        const char *name;
        std::optional<QString> detail;
        std::optional<QString> lastMessage;
        QString cause;
    };
    // The report wins over the last message, and a report with a known cause is replaced by its
    // plain wording: "429 rate limit" becomes the sentence about the usage limit. Without a
    // report, the message stands in with its heading dropped, and with neither there is a fixed
    // sentence.
    const QList<Case> cases{
        {"the runner's report", QStringLiteral("Se cayó la conexión"), std::nullopt,
         QStringLiteral("Se cayó la conexión")},
        {"a known cause in the report", QStringLiteral("Error: 429 rate limit"), QStringLiteral("Listo, revisé todo."),
         QStringLiteral("La cuenta llegó a su límite de uso.")},
        {"what it said without a report", std::nullopt, QStringLiteral("## Hecho\nNo pude seguir"),
         QStringLiteral("No pude seguir")},
        {"nothing at all", std::nullopt, std::nullopt, QStringLiteral("El turno se cortó.")},
    };
    for (const Case &c : cases) {
        Agent failed = agent(QStringLiteral("f"), Status::error);
        failed.detail = c.detail;
        failed.lastMessage = c.lastMessage;
        // Both ways must give the same card, since an unseen failure may not be treated as an
        // unseen result with its 3 lines.
        for (const bool unseen : {false, true}) {
            const InboxCardModel card = InboxCardModel::of(failed, unseen ? QSet{failed.id} : QSet<QString>{}, {});
            // This ties the card to the rule shared with the other views. The literal on the next
            // line pins the wording, which comparing the two with each other would not do.
            EXPECT_EQ(card.middleText(), StatusSummary::cause(failed)) << c.name;
            EXPECT_EQ(card.middleText(), c.cause) << c.name;
            EXPECT_EQ(card.middleLines(), 5) << c.name;
        }
    }
}

// Starts from an agent with both links and then spoils one condition at a time: the artifact's
// address, the pull request's address and the agent's status.
TEST(InboxCardModelTest, LinksOnlyForReadyAgentsWithOpenPullRequestsAndArtifactsOnTheirHost)
{
    Agent ready = withPullRequest(agent(QStringLiteral("r"), Status::ready), QStringLiteral("open"));
    ready.artifactUrl = QStringLiteral("https://claude.ai/public/artifacts/1");
    InboxCardModel model = InboxCardModel::of(ready, {}, {});
    EXPECT_EQ(model.pullRequestLink(), QUrl(QStringLiteral("https://example.com/pr/42")));
    EXPECT_EQ(model.pullRequestTitle(), QStringLiteral("Ver el PR #42"));
    EXPECT_TRUE(model.artifactLink());

    // Three of these contain "claude.ai" without being a page of it: in the path of another host,
    // as the start of a longer host name, and as the host of an address that is not a web scheme.
    // The remaining one is no address at all.
    for (const char *url : {"https://evil.example/claude.ai", "https://claude.ai.evil.example/x", "not a url",
                            "javascript://claude.ai/x"}) {
        ready.artifactUrl = QString::fromLatin1(url);
        EXPECT_FALSE(InboxCardModel::of(ready, {}, {}).artifactLink()) << url;
    }
    // The pull request is still open, so its file address is what removes the link.
    ready.pullRequest->url = QStringLiteral("file:///etc/passwd");
    EXPECT_FALSE(InboxCardModel::of(ready, {}, {}).pullRequestLink());

    // The address and the state are fine here, but the agent is still working, so no link is
    // offered yet.
    Agent working = withPullRequest(agent(QStringLiteral("w"), Status::working), QStringLiteral("open"));
    EXPECT_FALSE(InboxCardModel::of(working, {}, {}).pullRequestLink());
}

} // namespace
} // namespace corvane::test
