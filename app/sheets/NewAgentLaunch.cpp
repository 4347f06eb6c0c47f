/*
 * Builds the create request of a quick launch and hands it to the Store. quickBody joins the
 * prompt, the project, an account from the snapshot and the remembered defaults into one JSON
 * object, while baseWord and automaticName supply the name. Text choices that are empty are left
 * out of the body instead of being sent as empty strings.
 */
#include "sheets/NewAgentLaunch.h"

#include "platform/Defaults.h"
#include "store/Store.h"

#include <QFileInfo>

namespace corvane::NewAgentLaunch {

namespace {

bool blankChar(QChar c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

QString trimmed(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // The begin < end tests matter for text made only of blanks: the first loop runs to the end,
    // the second does nothing, and the result is empty.
    while (begin < end && blankChar(text[begin]))
        ++begin;
    while (end > begin && blankChar(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

QString baseWord(Agent::Kind kind, const QString &cliID, const QString &command)
{
    switch (kind) {
    case Agent::Kind::shell: return QStringLiteral("terminal");
    case Agent::Kind::claude:
    case Agent::Kind::codex: break;
    case Agent::Kind::cli: {
        if (cliID != custom)
            return cliID;
        // "/opt/bin/tool --fast" gives "tool"; a command of nothing but spaces has no words and
        // falls through to "agente".
        const QStringList words = command.split(u' ', Qt::SkipEmptyParts);
        if (!words.isEmpty())
            return QFileInfo(words.first()).fileName();
        break;
    }
    }
    return QStringLiteral("agente");
}

QString automaticName(const QString &base, const Snapshot &snapshot)
{
    // Three agents in the snapshot and the base "agente" give "agente-4".
    return base + u'-' + QString::number(snapshot.agents.size() + 1);
}

QJsonObject quickBody(const QString &prompt, const Project &project, const Snapshot &snapshot,
                      const platform::Defaults &defaults)
{
    QJsonObject body{
        {QStringLiteral("kind"), rawText(Agent::Kind::claude)},
        {QStringLiteral("name"), automaticName(baseWord(Agent::Kind::claude, {}, {}), snapshot)},
        {QStringLiteral("auto_name"), true},
        {QStringLiteral("keep_branch"), defaults.boolean(NewAgentKeys::keepBranch, true)},
        {QStringLiteral("project_id"), project.id},
    };
    // Takes the first signed-in Claude account in snapshot order; without one the body has no
    // account_id.
    for (const Account &account : snapshot.accounts) {
        if (account.providerOrClaude() == Account::Provider::claude && account.signedIn()) {
            body.insert(QStringLiteral("account_id"), account.id);
            break;
        }
    }
    body.insert(QStringLiteral("prompt"), prompt);
    const auto unlessEmpty = [&body](const char *key, const QString &value) {
        if (!value.isEmpty())
            body.insert(QLatin1String(key), value);
    };
    unlessEmpty("model", defaults.string(NewAgentKeys::claudeModel));
    unlessEmpty("effort", defaults.string(NewAgentKeys::claudeEffort));
    // Skipping permissions is never carried over from an earlier launch.
    const QString permissions = defaults.string(NewAgentKeys::permissions);
    // An empty value makes unlessEmpty drop the key, so no mode is requested.
    unlessEmpty("permission_mode", permissions == u"bypassPermissions" ? QString() : permissions);
    // A remembered wish for a copy counts only in a git project; the key is sent either way.
    body.insert(QStringLiteral("worktree"), project.isGit && defaults.boolean(NewAgentKeys::worktree, false));
    return body;
}

void quickLaunch(const QString &prompt, const Project &project, Store &store)
{
    store.create(quickBody(prompt, project, store.snapshot.get(), store.defaults()));
}

} // namespace corvane::NewAgentLaunch
