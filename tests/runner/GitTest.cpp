/*
 * Checks two pure steps in describing a repository, with no git process or working tree involved.
 * parseStatus turns porcelain v2 text into a JSON object, and addRemote adds the remote's address
 * and, for the forges it recognises, links built from it and the branch.
 */
#include "runner/Git.h"

#include <gtest/gtest.h>

using namespace corvane::runner;

TEST(GitState, ParsesPorcelainV2)
{
    const QByteArray porcelain = "# branch.oid 1234567890abcdef\n"
                                 "# branch.head feature/x\n"
                                 "# branch.upstream origin/feature/x\n"
                                 "# branch.ab +3 -2\n"
                                 "1 .M N... 100644 100644 100644 aaa bbb src/a.cpp\n"
                                 "2 R. N... 100644 100644 100644 aaa bbb R100 new.cpp\told.cpp\n"
                                 "u UU N... 100644 100644 100644 100644 aaa bbb ccc conflict.txt\n"
                                 "? untracked.txt\n";
    // The four changes are one entry each for the modified, renamed, conflicted and untracked
    // file; the rename counts once despite its two paths. The header's -2 becomes a positive
    // `behind`.
    const QJsonObject repo = git::parseStatus(porcelain);
    EXPECT_EQ(
        repo,
        (QJsonObject{
            {"branch", "feature/x"}, {"upstream", "origin/feature/x"}, {"ahead", 3}, {"behind", 2}, {"changes", 4}}));

    // A detached head yields no `branch` key at all, and without a branch.ab line both counts are
    // 0.
    const QJsonObject detached = git::parseStatus("# branch.oid abc\n# branch.head (detached)\n");
    EXPECT_EQ(detached, (QJsonObject{{"ahead", 0}, {"behind", 0}, {"changes", 0}}));
}

TEST(GitState, ForgeAddresses)
{
    struct Case {
        const char *remote;
        const char *github;
        const char *compare;
    };
    // An empty string means no link is expected, since a missing key also reads as "". SSH and
    // HTTPS forms of one GitHub repository give the same result.
    const Case cases[] = {
        {"git@github.com:acme/tool.git", "acme/tool", "https://github.com/acme/tool/compare/corvane/x?expand=1"},
        {"https://github.com/acme/tool", "acme/tool", "https://github.com/acme/tool/compare/corvane/x?expand=1"},
        {"https://gitlab.com/group/sub/tool.git", "",
         "https://gitlab.com/group/sub/tool/-/merge_requests/new?merge_request%5Bsource_branch%5D=corvane/x"},
        {"ssh://git@example.org/acme/tool.git", "", ""},
        {"/srv/git/tool.git", "", ""},
    };
    for (const Case &c : cases) {
        // The branch has to be there before addRemote runs, as the compare link contains it.
        QJsonObject repo{{"branch", "corvane/x"}};
        git::addRemote(repo, QString::fromUtf8(c.remote));
        EXPECT_EQ(repo.value("remote").toString(), QString::fromUtf8(c.remote));
        EXPECT_EQ(repo.value("github").toString(), QString::fromUtf8(c.github)) << c.remote;
        EXPECT_EQ(repo.value("compare_url").toString(), QString::fromUtf8(c.compare)) << c.remote;
    }
}
