/*
 * Checks projects and what is worked out from their fields: the depth of a folder, the key of a
 * logo, the page of a repository and the text of a pull request. Only the first test decodes a
 * whole snapshot; the others fill the structs directly and compare the results with a table or
 * with a few values.
 */
#include "ModelFixtures.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

TEST(ProjectDecoding, OptionalPartsAreAbsentWithoutDefaults)
{
    QJsonObject project = minimalProject();
    // An explicit null reads as absent and does not fail the decoding.
    project["folders"] = QJsonValue::Null;
    project["browser"] = QJsonValue::Null;
    project["repo"] = QJsonObject{{"ahead", 1}, {"behind", 0}, {"changes", 2}};
    QJsonObject document = minimalSnapshot();
    document["projects"] = QJsonArray{project};
    const Project decoded = decode(document).projects.at(0);
    EXPECT_FALSE(decoded.folders);
    EXPECT_FALSE(decoded.browser);
    EXPECT_EQ(decoded.repo, (RepoStatus{{}, {}, 1, 0, 2, {}, {}, {}, {}}));
}

TEST(Folders, DepthAncestorsAndTitle)
{
    struct Row {
        QString path;
        qsizetype depth;
        QList<QString> ancestors;
        QString title;
    };
    // Depth counts slashes, with doubled, leading and trailing ones included, so "a//b", "/a/b"
    // and "a/b/" all give 2. Ancestors and title go by the parts that are not empty, so these
    // three share the one ancestor "a" and the title "b". Depth can thus exceed the number of
    // ancestors. With no such part the title is the path itself, as for "/".
    const Row rows[] = {
        {"web", 0, {}, "web"},
        {"packages/web", 1, {"packages"}, "web"},
        {"a/b/c", 2, {"a", "a/b"}, "c"},
        {"a//b", 2, {"a"}, "b"},
        {"/a/b", 2, {"a"}, "b"},
        {"a/b/", 2, {"a"}, "b"},
        {"", 0, {}, ""},
        {"/", 1, {}, "/"},
    };
    for (const Row &row : rows) {
        const Folder folder{row.path, {}};
        EXPECT_EQ(folder.depth(), row.depth) << row.path.toStdString();
        EXPECT_EQ(folder.ancestors(), row.ancestors) << row.path.toStdString();
        EXPECT_EQ(Folder::title(row.path), row.title) << row.path.toStdString();
    }
}

TEST(LogoKey, TheUsersImageWinsOverTheFoundLogo)
{
    struct Row {
        std::optional<QString> image;
        std::optional<QString> logo;
        std::optional<QString> key;
    };
    // A key starts with the project's id. The user's image gets an extra "image/" step, which
    // keeps it apart from a found logo of the same file name.
    const Row rows[] = {
        {"a.png", "icon.png", "p1/image/a.png"},
        {std::nullopt, "icon.png", "p1/icon.png"},
        {"a.png", std::nullopt, "p1/image/a.png"},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Row &row : rows) {
        Project project;
        project.id = QStringLiteral("p1");
        project.image = row.image;
        project.logo = row.logo;
        EXPECT_EQ(project.logoKey(), row.key) << row.image.value_or("-").toStdString();
    }
}

TEST(RepoPage, FollowsTheHostedName)
{
    RepoStatus repo;
    repo.remote = QStringLiteral("git@example.org:me/app.git");
    repo.compareUrl = QStringLiteral("https://example.org/compare");
    // A remote and a compare address are not enough: the page is built from the github name alone.
    EXPECT_EQ(repo.page(), std::nullopt);
    repo.github = QStringLiteral("me/app");
    EXPECT_EQ(repo.page(), QUrl("https://github.com/me/app"));
    // A name that does not fit an address gives no page instead of a broken link.
    repo.github = QStringLiteral("me/app with space");
    EXPECT_EQ(repo.page(), std::nullopt);
}

TEST(PullRequests, Labels)
{
    struct Row {
        const char *state;
        std::optional<QString> checks, review;
        const char *summary;
        bool failing, changesRequested;
    };
    // The text and the flags differ on purpose in these rows: a merged request still tells of its
    // failed checks and requested changes but sets neither flag, while a draft can have changes
    // requested. Values match by exact case, so "Open" is an unknown state and reads as "Cerrado".
    // Skipped checks and unknown checks or reviews leave their part out.
    const Row rows[] = {
        {"open", "failing", "changes_requested", "PR #42 · Abierto · Checks: fallan · Piden cambios", true, true},
        {"merged", std::nullopt, std::nullopt, "PR #42 · Fusionado", false, false},
        {"merged", "failing", "changes_requested", "PR #42 · Fusionado · Checks: fallan · Piden cambios", false, false},
        {"draft", "pending", "changes_requested", "PR #42 · Borrador · Checks: en curso · Piden cambios", false, true},
        {"open", "passing", "approved", "PR #42 · Abierto · Checks: pasan · Aprobado", false, false},
        {"closed", "skipped", "review_required", "PR #42 · Cerrado · Falta revisión", false, false},
        {"Open", "FAILING", "weird", "PR #42 · Cerrado", false, false},
    };
    for (const Row &row : rows) {
        // PullRequest takes the review before the checks, the reverse of Row. Both have the same
        // type in Row, so swapping them would still compile.
        const PullRequest pr{42, "T", "https://x/42", row.state, row.review, row.checks};
        EXPECT_EQ(pr.summary(), QString::fromUtf8(row.summary)) << row.state;
        EXPECT_EQ(pr.failing(), row.failing) << row.summary;
        EXPECT_EQ(pr.changesRequested(), row.changesRequested) << row.summary;
    }
}

} // namespace
