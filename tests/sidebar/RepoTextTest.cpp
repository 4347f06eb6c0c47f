// What the git chip and its detail say, and when they allow an action.
#include "sidebar/RepoText.h"
#include "link/Names.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

using Part = RepoText::ChipPart;

// The three counts share a type and are easy to swap: repo(up, 3, 2, 1) is 3 ahead, 2 behind and 1
// change. No upstream means that the branch is unpublished. Branch and remote start out set, and
// tests that need them missing reset them afterwards.
RepoStatus repo(std::optional<QString> upstream, qint64 ahead, qint64 behind, qint64 changes)
{
    RepoStatus value;
    value.branch = QStringLiteral("main");
    value.upstream = std::move(upstream);
    value.ahead = ahead;
    value.behind = behind;
    value.changes = changes;
    value.remote = QStringLiteral("origin");
    return value;
}

// The number is fixed, which is why the expected marks and link titles all say #12.
PullRequest pull(const QString &state, std::optional<QString> checks = std::nullopt)
{
    PullRequest value;
    value.number = 12;
    value.title = QStringLiteral("Arreglo");
    value.url = QStringLiteral("https://example.com/o/r/pull/12");
    value.state = state;
    value.checks = std::move(checks);
    return value;
}

// A branch part is replaced by a placeholder, so the cases check that the mark is there without
// depending on its text.
QStringList texts(const QList<Part> &parts)
{
    QStringList list;
    for (const Part &part : parts)
        list << (part.kind == Part::Kind::branch ? QStringLiteral("<rama>") : part.text);
    return list;
}

TEST(RepoText, ChipParts)
{
    const QString up = QStringLiteral("origin/main");
    RepoStatus withOpenPull = repo(up, 0, 0, 0);
    withOpenPull.pullRequest = pull(QStringLiteral("draft"));
    RepoStatus withMergedPull = repo(up, 0, 0, 0);
    withMergedPull.pullRequest = pull(QStringLiteral("merged"));
    // The branch mark is what remains when there is nothing else to say, so any other part removes
    // it. Changes come first, then pushes, then pulls, which is not the order of the arguments of
    // repo. A lone arrow has no number because an unpublished branch has no upstream to count
    // against.
    const struct {
        const char *name;
        RepoStatus repo;
        QStringList shown;
    } cases[] = {
        {"clean and tracked: the branch mark alone", repo(up, 0, 0, 0), {"<rama>"}},
        {"never published: the lone arrow", repo(std::nullopt, 0, 0, 0), {"↑"}},
        {"changes, to push and to pull, in order", repo(up, 3, 2, 1), {"1 cambio", "↑3", "↓2"}},
        {"several changes", repo(up, 0, 0, 4), {"4 cambios"}},
        {"an open or draft request comes first", withOpenPull, {"#12"}},
        {"a merged request gives no mark", withMergedPull, {"<rama>"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(texts(RepoText::chip(c.repo)), c.shown) << c.name;

    // Part 0 is the change count, so 1 is the push and 2 the pull: only work waiting to go up gets
    // the accent. Failing checks give danger even on an open request.
    const QList<Part> parts = RepoText::chip(repo(up, 3, 2, 1));
    EXPECT_EQ(parts[1].tone, Part::Tone::accent);
    EXPECT_EQ(parts[2].tone, Part::Tone::quiet);
    EXPECT_EQ(RepoText::pullMark(pull(QStringLiteral("open"), QStringLiteral("failing"))).tone, Part::Tone::danger);
}

TEST(RepoText, SummaryListsWhatIsPending)
{
    // The order differs from the chip's: here the uncommitted changes come last.
    EXPECT_EQ(RepoText::summary(repo(QStringLiteral("origin/main"), 3, 2, 1)),
              Names::inLine("main") + " · 3 por subir · 2 por traer · 1 sin commit");
    RepoStatus closed = repo(QStringLiteral("origin/main"), 0, 0, 0);
    closed.branch.reset();
    closed.pullRequest = pull(QStringLiteral("closed"));
    EXPECT_TRUE(RepoText::summary(closed).startsWith(QStringLiteral("Sin rama · ")));
}

TEST(RepoText, PushTitleQuestionAndWhatIsAllowed)
{
    // Nothing is ahead, yet the push is allowed, because publishing the branch is itself something
    // to do.
    RepoStatus unpublished = repo(std::nullopt, 0, 0, 0);
    unpublished.branch = QStringLiteral("feature-x");
    RepoStatus onGitHub = repo(QStringLiteral("origin/main"), 3, 0, 0);
    onGitHub.github = QStringLiteral("owner/name");
    // There are 2 commits ahead and an upstream, so only the missing branch can forbid this push.
    RepoStatus noBranch = repo(QStringLiteral("origin/main"), 2, 0, 0);
    noBranch.branch.reset();
    RepoStatus noRemote = repo(std::nullopt, 1, 0, 0);
    noRemote.remote.reset();
    const struct {
        const char *name;
        RepoStatus repo;
        // The wording is complete even where push is false: "all pushed" still has a question and
        // a message. The texts therefore don't say whether a push may go, and callers have to ask
        // canPush.
        QString title, question, message;
        bool push;
    } cases[] = {
        {"to push", onGitHub, "Subir 3 commits", "¿Subir 3 commits?", "Van a origin/main en owner/name.", true},
        {"one to push", repo(QStringLiteral("origin/main"), 1, 0, 0), "Subir 1 commit", "¿Subir 1 commit?",
         "Van a origin/main.", true},
        {"all pushed", repo(QStringLiteral("origin/main"), 0, 1, 0), "Todo subido", "¿Todo subido?",
         "Van a origin/main.", false},
        {"unpublished, even with nothing ahead", unpublished, "Publicar rama", "¿Publicar feature-x?",
         "Van a origin/feature-x.", true},
        {"no branch", noBranch, "Subir 2 commits", "¿Subir 2 commits?", "Van a origin/main.", false},
        {"no remote", noRemote, "Publicar rama", "¿Publicar main?", "Van a origin/main.", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(RepoText::pushTitle(c.repo), c.title) << c.name;
        // The question is built from the same state as the button's title. Only an unpublished
        // branch is named in it; otherwise it repeats the title between question marks.
        const RepoText::Question question = RepoText::pushQuestion(c.repo);
        EXPECT_EQ(question.title, c.question) << c.name;
        EXPECT_EQ(question.message, c.message) << c.name;
        EXPECT_EQ(RepoText::canPush(c.repo, false), c.push) << c.name;
        EXPECT_FALSE(RepoText::canPush(c.repo, true)) << c.name << ": nothing while an action runs";
    }
    // Pulling needs something behind and no action running; the other two calls each take away one
    // of those conditions.
    EXPECT_TRUE(RepoText::canPull(repo(QStringLiteral("origin/main"), 0, 2, 0), false));
    EXPECT_FALSE(RepoText::canPull(repo(QStringLiteral("origin/main"), 0, 2, 0), true));
    EXPECT_FALSE(RepoText::canPull(repo(QStringLiteral("origin/main"), 0, 0, 0), false));
}

TEST(RepoText, HeaderAndFacts)
{
    // The remote is set but github is not, which tells a remote hosted elsewhere from having no
    // remote.
    RepoStatus elsewhere = repo(std::nullopt, 0, 0, 0);
    EXPECT_EQ(RepoText::whereabouts(elsewhere), QStringLiteral("Remoto fuera de GitHub"));
    elsewhere.remote.reset();
    EXPECT_EQ(RepoText::whereabouts(elsewhere), QStringLiteral("Sin remoto"));

    RepoStatus withPull = repo(std::nullopt, 0, 0, 0);
    withPull.pullRequest = pull(QStringLiteral("open"), QStringLiteral("failing"));
    const QList<RepoText::Fact> facts = RepoText::facts(withPull);
    // Stops the test here if the list is short, since the lines below read up to index 5 and going
    // past the end of a QList is undefined.
    ASSERT_GE(facts.size(), 6);
    // Facts are checked by position, so adding one before these moves the indexes. The request and
    // its checks come as separate facts, and failing checks raise the alert on the second.
    EXPECT_EQ(facts[1].value, QStringLiteral("Rama sin publicar"));
    EXPECT_EQ(facts[4].label, QStringLiteral("PR"));
    EXPECT_EQ(facts[5].label, QStringLiteral("Checks"));
    EXPECT_TRUE(facts[5].alert);
}

TEST(RepoText, LinksFollowThePullRequest)
{
    RepoStatus status = repo(QStringLiteral("origin/feature"), 1, 0, 0);
    status.github = QStringLiteral("owner/name");
    status.compareUrl = QStringLiteral("https://github.com/owner/name/compare/feature");
    const auto titles = [](const QList<RepoText::Link> &links) {
        QStringList list;
        for (const RepoText::Link &link : links)
            list << link.title;
        return list;
    };
    // Without a request, the compare address offers to open one. An open request replaces that
    // offer with a link to itself, while a merged one keeps both, as the branch may need a new
    // request.
    EXPECT_EQ(titles(RepoText::links(status)), (QStringList{"Abrir en GitHub", "Abrir PR"}));
    status.pullRequest = pull(QStringLiteral("open"));
    EXPECT_EQ(titles(RepoText::links(status)), (QStringList{"Abrir en GitHub", "Ver PR #12"}));
    status.pullRequest = pull(QStringLiteral("merged"));
    EXPECT_EQ(titles(RepoText::links(status)), (QStringList{"Abrir en GitHub", "Ver PR #12", "Abrir PR"}));
    // Each link stands or falls by its own address. The two unusable ones disappear, and the
    // GitHub link stays because it depends on the github field, until that is reset too.
    status.pullRequest->url = QStringLiteral("no es una dirección");
    status.compareUrl = QStringLiteral("::");
    EXPECT_EQ(titles(RepoText::links(status)), QStringList{"Abrir en GitHub"});
    status.github.reset();
    EXPECT_TRUE(RepoText::links(status).isEmpty());
}

TEST(RepoText, OnlyWebAddressesBecomeLinks)
{
    RepoStatus status = repo(QStringLiteral("origin/feature"), 1, 0, 0);
    status.github = QStringLiteral("owner/name");
    // A merged request is used because it allows both links at once, so each address is tried in
    // the two places.
    status.pullRequest = pull(QStringLiteral("merged"));
    // Both addresses come from the runner: anything but http and https would hand the
    // desktop a file, a share or another program to open.
    const struct {
        // An upper-case "HTTP" passes because QUrl lowers the scheme when it parses. The last case
        // has a good scheme but no host, so checking the scheme alone would let it through.
        const char *address;
        bool link;
    } cases[] = {
        {"https://github.com/owner/name/pull/12", true},
        {"HTTP://example.com/pr/12", true},
        {"file:///etc/passwd", false},
        {"smb://servidor/compartido", false},
        {"vscode://file/home/ana/.bashrc", false},
        {"javascript:alert(1)", false},
        {"https:///sin-host", false},
    };
    for (const auto &c : cases) {
        status.pullRequest->url = QString::fromUtf8(c.address);
        status.compareUrl = QString::fromUtf8(c.address);
        const QList<RepoText::Link> links = RepoText::links(status);
        // Three links are the repository, the request and the new request. With a refused address
        // both of the last two must go, leaving only the repository.
        EXPECT_EQ(links.size(), c.link ? 3 : 1) << c.address;
        for (const RepoText::Link &link : links)
            EXPECT_TRUE(link.url.scheme() == u"http" || link.url.scheme() == u"https") << c.address;
    }
}

} // namespace
} // namespace corvane::test
