#pragma once

#include "link/Project.h"
#include "link/Question.h"
#include "link/Status.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace corvane {

struct Snapshot;

// One agent as the runner reports it.
struct Agent {
    enum class Kind { claude, shell, codex, cli };

    // For kind cli: which registered tool, and the command it was started with.
    struct CliRun {
        QString id;
        std::optional<QString> command;
        std::optional<bool> ran;
        bool operator==(const CliRun &) const = default;
    };

    struct Worktree {
        QString path;
        QString branch;
        bool operator==(const Worktree &) const = default;
    };

    // What the agent is doing at the moment.
    struct Step {
        QString kind;
        std::optional<QString> subject;

        QString phrase() const;
        bool operator==(const Step &) const = default;
    };

    QString id;
    QString name;
    std::optional<bool> archived;
    Kind kind = Kind::claude;
    std::optional<CliRun> cli;
    QString projectId;
    std::optional<QString> accountId;
    QString cwd;
    std::optional<Worktree> worktree;
    std::optional<QString> folder;
    std::optional<PullRequest> pullRequest;
    std::optional<QString> model;
    Status status = Status::unknown;
    std::optional<QString> detail;
    std::optional<QString> lastMessage;
    std::optional<double> contextPct;
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    std::optional<QString> modelLabel;
    std::optional<QString> effort;
    std::optional<QString> effortLabel;
    std::optional<QString> permissionMode;
    std::optional<QString> artifactUrl;
    std::optional<QList<Question>> permissions;
    std::optional<QString> color;
    std::optional<QString> parentId;
    std::optional<QList<QString>> contacts;
    std::optional<QString> role;
    std::optional<QString> instructions;
    std::optional<QString> pendingAccount;
    std::optional<bool> atLimit;
    std::optional<double> limitUntil;
    std::optional<Step> step;
    std::optional<double> contextTokens;
    std::optional<double> contextWindow;
    std::optional<double> contextBase;
    std::optional<QString> nameSource;
    std::optional<QString> sessionId;

    // Its name on one line (Names::oneLine), or "Conversación nueva" while a conversation agent's
    // name is a placeholder.
    QString shownName() const;
    // Its role, none when it has none or it was cleared (a cleared role comes back as an
    // empty text).
    std::optional<QString> shownRole() const;
    // What it is doing while it works: its step's phrase, else "Pensando…" for a conversation
    // agent and "Trabajando…" for a terminal program.
    QString workPhrase() const;
    // The status label, or "Espera el límite" while a ready agent waits for its limit.
    QString stateLabel() const;
    // When its usage-limit hold ends, in the current locale and time zone.
    std::optional<QString> limitResetText(const QDateTime &now = QDateTime::currentDateTime()) const;
    // One line of what it last said, shortened for `limit` characters.
    std::optional<QString> said(int limit) const;
    // The name of the program it runs.
    QString cliName(const Snapshot &snapshot) const;

    bool operator==(const Agent &) const = default;

    Q_DECLARE_TR_FUNCTIONS(Agent)
};

// Conversation agents (Claude, Codex) as opposed to terminals (shell, other tools).
bool isDeep(Agent::Kind kind);

// Whose servers the agent talks to, as failure sentences name them: "OpenAI" for Codex,
// "Claude" for every other kind.
QString providerName(Agent::Kind kind);

// The kind as the runner writes it: "claude", "shell", "codex" or "cli".
QString rawText(Agent::Kind kind);

// The command that starts a new conversation in a conversation agent: each tool has its own.
// None for terminals.
std::optional<QString> newConversationCommand(Agent::Kind kind);

} // namespace corvane
