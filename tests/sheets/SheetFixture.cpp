/*
 * Builds the sample board and accounts, and moves the shared defaults to a file in the test's
 * temporary folder. The constructor does that move before a test body runs, so choices remembered
 * by one test do not reach the next.
 */
#include "SheetFixture.h"

namespace corvane::test {

SheetFixture::SheetFixture() : defaults(platform::Defaults::shared())
{
    freshDefaults();
}

void SheetFixture::freshDefaults()
{
    // The counter rises before use, giving Corvane-1.ini, then Corvane-2.ini. A name is not reused
    // within a fixture, so the file starts out empty.
    defaults.useFile(m_dir.filePath(QStringLiteral("Corvane-%1.ini").arg(++m_files)));
}

Account SheetFixture::account(const char *id, std::optional<Account::Provider> provider, bool signedIn)
{
    Account value;
    value.id = QString::fromLatin1(id);
    value.label = value.id.toUpper();
    value.provider = provider;
    // A signed-out account has no auth value at all, rather than one that says false.
    if (signedIn)
        value.auth = Account::Auth{true, std::nullopt, std::nullopt};
    return value;
}

namespace {

RepoStatus onBranch(const char *branch)
{
    RepoStatus repo;
    repo.branch = QString::fromLatin1(branch);
    return repo;
}

} // namespace

Snapshot SheetFixture::board()
{
    Snapshot board;
    Project web;
    web.id = QStringLiteral("web");
    web.isGit = true;
    web.repo = onBranch("main");
    web.folders = QList<Folder>{{QStringLiteral("api"), onBranch("dev")}, {QStringLiteral("docs"), std::nullopt}};
    Project notes;
    notes.id = QStringLiteral("notes");
    board.projects = {web, notes};
    board.accounts = {account("c1", std::nullopt, true), account("c2", Account::Provider::claude, false),
                      account("x1", Account::Provider::codex, true)};
    Agent one;
    one.id = QStringLiteral("a1");
    one.projectId = QStringLiteral("web");
    // Copied once the project is set, so both agents belong to "web" and differ in id alone.
    Agent two = one;
    two.id = QStringLiteral("a2");
    board.agents = {one, two};
    CliInfo gemini;
    gemini.id = QStringLiteral("gemini");
    gemini.path = QStringLiteral("/usr/bin/gemini");
    CliInfo aider;
    aider.id = QStringLiteral("aider");
    board.clis = QList<CliInfo>{aider, gemini};
    return board;
}

} // namespace corvane::test
