#pragma once

#include "link/Account.h"
#include "link/Agent.h"
#include "link/Catalogues.h"
#include "link/Snapshot.h"
#include "store/NewAgentRequest.h"
#include "ui/ChoiceOption.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace corvane {

class Store;

namespace platform {
class Defaults;
}

// What the new-agent sheet starts from besides its request: the board's filters and selection.
struct BoardContext {
    std::optional<QString> projectFilter;
    std::optional<QString> folderFilter;
    std::optional<QString> recentProjectID;
    std::optional<QString> selectedAgentID;

    static BoardContext of(const Store &store);
};

// The state and rules of the new-agent sheet, without its widgets: the choices of one
// presentation, the choices remembered between uses (written at once to the user's
// defaults), and everything derived from them and the runner's current snapshot. The
// derived values take the snapshot on every call, so a view that redraws on each
// snapshot shows accounts, tools and repositories as they are now.
class NewAgentSheetModel {
    Q_DECLARE_TR_FUNCTIONS(NewAgentSheet)

public:
    // Where the keyboard goes after the sheet appears or the kind or tool changes.
    enum class Focus { order, command };

    // Reads the remembered choices; the sheet's own start as empty.
    explicit NewAgentSheetModel(platform::Defaults &defaults);

    // Fills the sheet from its request, the board and the snapshot, once per presentation.
    void appear(const NewAgentRequest &request, const Snapshot &snapshot, const BoardContext &board);
    // Every later snapshot: a chosen project or account that is gone gives way to the one
    // appearing would choose now (none when there is none, and launching then says why); the
    // first account signed in while the sheet had none to offer becomes the chosen one.
    void follow(const Snapshot &snapshot);
    // The runner's newest saved conversation is in `projectID`: a project the sheet picked by
    // itself moves there while no agent has changed status yet (`statusSeen` false).
    void newestConversationIn(const QString &projectID, bool statusSeen, const Snapshot &snapshot);

    // ---- The fields; setters that carry a rule apply it ----
    Agent::Kind kind() const { return m_kind; }
    // Keeps the account only when it is signed in for the new kind, drops "plan" for
    // Codex, and makes the tool valid for the cli kind.
    void setKind(Agent::Kind kind, const Snapshot &snapshot);

    const QString &projectID() const { return m_projectID; }
    // The user's choice: the folder stays only when the new project has one of its name.
    void setProjectID(const QString &projectID, const Snapshot &snapshot);
    // Set only while the sheet picked the project by itself.
    const std::optional<QString> &guessedProject() const { return m_guessedProject; }

    const QString &folder() const { return m_folder; }
    void setFolder(QString folder) { m_folder = std::move(folder); }
    const QString &accountID() const { return m_accountID; }
    void setAccountID(QString accountID) { m_accountID = std::move(accountID); }
    const QString &name() const { return m_name; }
    void setName(QString name) { m_name = std::move(name); }
    const QString &prompt() const { return m_prompt; }
    void setPrompt(QString prompt) { m_prompt = std::move(prompt); }
    // The id of the past conversation to resume; none starts a new one.
    const std::optional<QString> &resuming() const { return m_resuming; }
    void setResuming(std::optional<QString> sessionID) { m_resuming = std::move(sessionID); }
    const QString &permissions() const { return m_permissions; }
    void setPermissions(QString permissions) { m_permissions = std::move(permissions); }
    bool more() const { return m_more; }
    void setMore(bool more) { m_more = more; }

    // The model and effort of the kind's family (Codex or Claude), remembered per family.
    QString model() const;
    void setModel(const QString &model);
    QString effort() const;
    void setEffort(const QString &effort);

    bool worktree() const { return m_worktree; }
    void setWorktree(bool worktree);
    bool keepBranch() const { return m_keepBranch; }
    void setKeepBranch(bool keepBranch);
    const QString &cliID() const { return m_cliID; }
    void setCliID(const QString &cliID);
    const QString &command() const { return m_command; }
    void setCommand(const QString &command);

    // Keeps a custom command or an installed tool, else takes the first installed one or a
    // custom command; the result is remembered.
    void pickCli(const Snapshot &snapshot);

    Focus focus() const;

    // ---- Derived from the fields and the snapshot ----
    const Project *project(const Snapshot &snapshot) const;
    bool isRepo(const Snapshot &snapshot) const;
    std::optional<QString> currentBranch(const Snapshot &snapshot) const;
    QString branchNote(const Snapshot &snapshot) const;
    // The branch an isolated copy gets: "corvane/" and the name's slug, followed by "-2",
    // "-3"… when an agent of the project already works on that branch, as the runner does.
    QString isolatedBranch(const Snapshot &snapshot) const;
    QList<Account> accounts(const Snapshot &snapshot) const;
    QList<Account> signedIn(const Snapshot &snapshot) const;
    static bool hasCodex(const Snapshot &snapshot);
    static QList<CliInfo> installedClis(const Snapshot &snapshot);
    static std::vector<ChoiceOption> kinds(const Snapshot &snapshot);
    QList<std::pair<QString, QString>> efforts(const Snapshot &snapshot) const;
    bool ready(const Snapshot &snapshot) const;
    std::optional<QString> blocker(const Snapshot &snapshot) const;
    bool skipping() const;

    // ---- What the sheet shows ----
    QString title() const;
    QString launchTitle() const;
    bool showsOrder() const { return m_kind != Agent::Kind::shell; }
    bool showsOtherCli() const { return m_kind == Agent::Kind::cli; }
    bool showsSignIn(const Snapshot &snapshot) const;
    QString signInText() const;
    QString permissionWarning() const;

    // ---- Launch ----
    // Remembers the permission mode (never a skip) and gives the create request's body,
    // for Store::create; the sheet closes right after.
    QJsonObject launch(const Snapshot &snapshot);
    // The body as of now, without remembering anything.
    QJsonObject body(const Snapshot &snapshot) const;

private:
    platform::Defaults &m_defaults;

    Agent::Kind m_kind = Agent::Kind::claude;
    QString m_projectID;
    QString m_folder;
    QString m_accountID;
    // No account was signed in when the account was last chosen: the next one signed in is taken.
    bool m_awaitingSignIn = false;
    QString m_name;
    QString m_prompt;
    std::optional<QString> m_resuming;
    QString m_claudeModel;
    QString m_claudeEffort;
    QString m_codexModel;
    QString m_codexEffort;
    QString m_savedPermissions;
    QString m_permissions;
    bool m_worktree = false;
    bool m_keepBranch = true;
    QString m_cliID;
    QString m_command;
    bool m_more = false;
    std::optional<QString> m_guessedProject;
};

// The highest the sheet's scrolling sections may grow on a screen of this visible
// height (none: no screen).
int sectionsMaxHeight(std::optional<int> visibleHeight);

// The branch name made from an agent's name: lower case, the letters and numbers of
// each run joined by "-". An empty name gives "nombre".
QString branchSlug(const QString &name);

} // namespace corvane
