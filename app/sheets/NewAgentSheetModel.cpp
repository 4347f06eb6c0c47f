/*
 * Holds the choices of a new agent or terminal and turns them, together with the runner's
 * snapshot, into labels, blockers and the JSON body of a create request. The constructor loads
 * what is remembered between uses, appear() fills in the rest for one presentation, and follow()
 * then replaces ids that later snapshots no longer hold. Most rules hang on m_kind: it decides
 * which accounts count, which model and effort are read, and which keys body() writes. The
 * permission mode is the one remembered choice that waits for launch() before it is written to the
 * defaults.
 */
#include "sheets/NewAgentSheetModel.h"

#include "mascot/RunChoices.h"
#include "platform/Defaults.h"
#include "sheets/NewAgentLaunch.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>

namespace corvane {

namespace {

// Shell and cli match no account, so accounts() and signedIn() are empty for them and setKind()
// clears the account id.
bool providerMatches(const Account &account, Agent::Kind kind)
{
    switch (kind) {
    case Agent::Kind::claude: return account.providerOrClaude() == Account::Provider::claude;
    case Agent::Kind::codex: return account.provider == Account::Provider::codex;
    case Agent::Kind::shell:
    case Agent::Kind::cli: break;
    }
    return false;
}

// The result points into the project's own list, so it must not outlive the snapshot the project
// came from. A project without a folder list and an unknown name both give null.
const Folder *findFolder(const Project &project, const QString &name)
{
    if (!project.folders)
        return nullptr;
    const auto found = std::find_if(project.folders->begin(), project.folders->end(),
                                    [&](const Folder &folder) { return folder.name == name; });
    return found == project.folders->end() ? nullptr : &*found;
}

} // namespace

// Copies the values as they are now; later changes to the board's filters or selection do not
// reach a context already taken.
BoardContext BoardContext::of(const Store &store)
{
    return {store.projectFilter.get(), store.folderFilter.get(), store.recentProjectID(), store.selectedAgentID()};
}

// The saved permission mode goes into a field of its own, and m_permissions stays empty until
// appear() has filtered it. The defaults are held by reference and must outlive the model.
NewAgentSheetModel::NewAgentSheetModel(platform::Defaults &defaults)
    : m_defaults(defaults)
    , m_claudeModel(defaults.string(NewAgentKeys::claudeModel))
    , m_claudeEffort(defaults.string(NewAgentKeys::claudeEffort))
    , m_codexModel(defaults.string(NewAgentKeys::codexModel))
    , m_codexEffort(defaults.string(NewAgentKeys::codexEffort))
    , m_savedPermissions(defaults.string(NewAgentKeys::permissions))
    , m_worktree(defaults.boolean(NewAgentKeys::worktree, false))
    , m_keepBranch(defaults.boolean(NewAgentKeys::keepBranch, true))
    , m_cliID(defaults.string(NewAgentKeys::cli))
    , m_command(defaults.string(NewAgentKeys::command))
{
}

void NewAgentSheetModel::appear(const NewAgentRequest &request, const Snapshot &snapshot, const BoardContext &board)
{
    // The kind has to be set before the account is chosen below, because signedIn() filters by
    // m_kind.
    m_kind = request.kind;
    if (m_kind == Agent::Kind::cli)
        pickCli(snapshot);

    std::optional<QString> first;
    if (!snapshot.projects.isEmpty())
        first = snapshot.projects.first().id;
    // The first value present wins: request, board filter, recent project, first project of the
    // snapshot, then an empty id. With no request and no filter, a recent "b" beats a first
    // project "a". The id is not looked up here; the next follow() replaces one the snapshot
    // lacks.
    m_projectID = request.projectID.value_or(
        board.projectFilter.value_or(board.recentProjectID.value_or(first.value_or(QString()))));

    // A project the user asked for, or implied through the board, is never moved later.
    const bool selectedLive = board.selectedAgentID && snapshot.findAgent(*board.selectedAgentID);
    // A live selected agent does not choose the project, it just keeps the choice from moving. In
    // the other case the guess starts equal to m_projectID, and a later difference between the two
    // is how newestConversationIn() knows the project was changed.
    if (request.projectID || board.projectFilter || selectedLive)
        m_guessedProject.reset();
    else
        m_guessedProject = m_projectID;

    // The board's folder is used only when the request names neither a folder nor a project, since
    // a folder filtered on the board need not exist in a project named by the request.
    if (request.folder)
        m_folder = *request.folder;
    else if (request.projectID)
        m_folder.clear();
    else
        m_folder = board.folderFilter.value_or(QString());

    if (request.prompt)
        m_prompt = *request.prompt;
    if (request.name && !request.name->isEmpty()) {
        m_name = *request.name;
        m_more = true;
    }
    const QList<Account> ready = signedIn(snapshot);
    m_accountID = ready.isEmpty() ? QString() : ready.first().id;
    m_awaitingSignIn = ready.isEmpty();
    // Skipping permissions is never carried over from an earlier launch.
    m_permissions = m_savedPermissions == RunChoices::bypass ? QString() : m_savedPermissions;
}

void NewAgentSheetModel::follow(const Snapshot &snapshot)
{
    // A chosen project or account the runner no longer holds gives way to what appearing would
    // choose now: a chip never shows one as chosen that is not, and the sheet can still launch.
    if (!m_projectID.isEmpty() && !snapshot.findProject(m_projectID)) {
        m_projectID = snapshot.projects.isEmpty() ? QString() : snapshot.projects.first().id;
        // The replacement counts as a guess even if the lost project was the user's choice, so
        // newestConversationIn() may still move it.
        m_guessedProject = m_projectID;
        m_folder.clear();
    }
    const QList<Account> ready = signedIn(snapshot);
    if (!m_accountID.isEmpty() && !snapshot.findAccount(m_accountID))
        m_accountID.clear();
    // An account signed in while the sheet had none (from its own prompt) is taken, as on
    // appearing: the account picker that comes with it shows it chosen.
    if (m_accountID.isEmpty() && !ready.isEmpty())
        m_accountID = ready.first().id;
    m_awaitingSignIn = m_accountID.isEmpty() && ready.isEmpty();
}

void NewAgentSheetModel::newestConversationIn(const QString &projectID, bool statusSeen, const Snapshot &snapshot)
{
    // After a move to another project, or a different choice by the user, the ids no longer match
    // and further calls do nothing.
    if (m_guessedProject != m_projectID || statusSeen)
        return;
    // An id the snapshot does not hold is ignored, which keeps the present project. Going through
    // setProjectID() also drops a folder the new project lacks.
    if (snapshot.findProject(projectID))
        setProjectID(projectID, snapshot);
}

void NewAgentSheetModel::setKind(Agent::Kind kind, const Snapshot &snapshot)
{
    // Set before signedIn() is called, which reads m_kind to pick the provider.
    m_kind = kind;
    const QList<Account> ready = signedIn(snapshot);
    // This test is also true for an empty list, so a kind without accounts clears the id. With
    // accounts "a" and "b" and "b" chosen, going from Claude to shell and back therefore ends on
    // "a".
    if (std::none_of(ready.begin(), ready.end(), [&](const Account &account) { return account.id == m_accountID; }))
        m_accountID = ready.isEmpty() ? QString() : ready.first().id;
    m_awaitingSignIn = ready.isEmpty();
    // Codex has no planning mode.
    if (kind == Agent::Kind::codex && m_permissions == u"plan")
        m_permissions.clear();
    if (kind == Agent::Kind::cli)
        pickCli(snapshot);
}

void NewAgentSheetModel::setProjectID(const QString &projectID, const Snapshot &snapshot)
{
    m_projectID = projectID;
    // The lookup uses m_projectID, so the new id must already be stored. An unknown project clears
    // the folder as well.
    const Project *chosen = project(snapshot);
    if (!chosen || !findFolder(*chosen, m_folder))
        m_folder.clear();
}

QString NewAgentSheetModel::model() const
{
    // Every kind except Codex reads the Claude value; body() sends it only when isDeep() accepts
    // the kind.
    return m_kind == Agent::Kind::codex ? m_codexModel : m_claudeModel;
}

void NewAgentSheetModel::setModel(const QString &model)
{
    // One flag picks both the field and the key, so the value in memory and the remembered one
    // stay in the same family.
    const bool codex = m_kind == Agent::Kind::codex;
    (codex ? m_codexModel : m_claudeModel) = model;
    m_defaults.setString(codex ? NewAgentKeys::codexModel : NewAgentKeys::claudeModel, model);
}

QString NewAgentSheetModel::effort() const
{
    return m_kind == Agent::Kind::codex ? m_codexEffort : m_claudeEffort;
}

void NewAgentSheetModel::setEffort(const QString &effort)
{
    const bool codex = m_kind == Agent::Kind::codex;
    (codex ? m_codexEffort : m_claudeEffort) = effort;
    m_defaults.setString(codex ? NewAgentKeys::codexEffort : NewAgentKeys::claudeEffort, effort);
}

void NewAgentSheetModel::setWorktree(bool worktree)
{
    m_worktree = worktree;
    m_defaults.setBoolean(NewAgentKeys::worktree, worktree);
}

void NewAgentSheetModel::setKeepBranch(bool keepBranch)
{
    m_keepBranch = keepBranch;
    m_defaults.setBoolean(NewAgentKeys::keepBranch, keepBranch);
}

void NewAgentSheetModel::setCliID(const QString &cliID)
{
    m_cliID = cliID;
    m_defaults.setString(NewAgentKeys::cli, cliID);
}

void NewAgentSheetModel::setCommand(const QString &command)
{
    m_command = command;
    m_defaults.setString(NewAgentKeys::command, command);
}

void NewAgentSheetModel::pickCli(const Snapshot &snapshot)
{
    const QList<CliInfo> installed = installedClis(snapshot);
    const bool known = std::any_of(installed.begin(), installed.end(),
                                   [&](const CliInfo &cli) { return cli.id == m_cliID; });
    // A saved tool that is gone gives way to the first installed one: with "a" and "b" installed,
    // a saved "x" becomes "a", and with nothing installed it becomes the custom command.
    if (m_cliID != NewAgentLaunch::custom && !known)
        m_cliID = installed.isEmpty() ? NewAgentLaunch::custom : installed.first().id;
    // Assigning the member to itself changes nothing; the call is made to write the result to the
    // defaults.
    setCliID(m_cliID);
}

NewAgentSheetModel::Focus NewAgentSheetModel::focus() const
{
    // A custom tool needs its command first, because ready() stays false until there is one.
    return m_kind == Agent::Kind::cli && m_cliID == NewAgentLaunch::custom ? Focus::command : Focus::order;
}

const Project *NewAgentSheetModel::project(const Snapshot &snapshot) const
{
    return snapshot.findProject(m_projectID);
}

bool NewAgentSheetModel::isRepo(const Snapshot &snapshot) const
{
    const Project *chosen = project(snapshot);
    if (!chosen)
        return false;
    // A folder is judged by its own flag, not the project's, and one that is not found counts as
    // no repository.
    if (m_folder.isEmpty())
        return chosen->isGit;
    const Folder *inside = findFolder(*chosen, m_folder);
    return inside && inside->repo;
}

std::optional<QString> NewAgentSheetModel::currentBranch(const Snapshot &snapshot) const
{
    const Project *chosen = project(snapshot);
    if (!chosen)
        return std::nullopt;
    // Points at the status of either the project or the chosen folder, so the last line can treat
    // both alike without copying.
    const std::optional<RepoStatus> *repo = &chosen->repo;
    if (!m_folder.isEmpty()) {
        const Folder *inside = findFolder(*chosen, m_folder);
        if (!inside)
            return std::nullopt;
        repo = &inside->repo;
    }
    // Empty both when there is no repository status and when the status has no branch.
    return *repo ? (*repo)->branch : std::nullopt;
}

QString NewAgentSheetModel::branchNote(const Snapshot &snapshot) const
{
    if (m_worktree)
        return tr("Creará la rama %1 en una copia aparte.").arg(isolatedBranch(snapshot));
    if (const std::optional<QString> branch = currentBranch(snapshot))
        return tr("Trabajará en %1, la rama actual.").arg(*branch);
    return tr("Trabajará en la rama actual.");
}

QString NewAgentSheetModel::isolatedBranch(const Snapshot &snapshot) const
{
    QSet<QString> taken;
    // Agents in other projects do not reserve a name, nor do agents without a worktree.
    for (const Agent &agent : snapshot.agents)
        if (agent.projectId == m_projectID && agent.worktree)
            taken.insert(agent.worktree->branch);
    const QString wanted = QStringLiteral("corvane/") + branchSlug(m_name);
    QString branch = wanted;
    // The suffix is added to the wanted name, not to the last attempt. For "Fix Login", with
    // corvane/fix-login and corvane/fix-login-2 taken, the result is corvane/fix-login-3.
    for (int suffix = 2; taken.contains(branch); ++suffix)
        branch = wanted + u'-' + QString::number(suffix);
    return branch;
}

QList<Account> NewAgentSheetModel::accounts(const Snapshot &snapshot) const
{
    QList<Account> matching;
    for (const Account &account : snapshot.accounts)
        if (providerMatches(account, m_kind))
            matching.append(account);
    return matching;
}

QList<Account> NewAgentSheetModel::signedIn(const Snapshot &snapshot) const
{
    // The snapshot's order is kept, and it matters: appear(), follow() and setKind() take the
    // first entry as the default account.
    QList<Account> ready = accounts(snapshot);
    ready.removeIf([](const Account &account) { return !account.signedIn(); });
    return ready;
}

bool NewAgentSheetModel::hasCodex(const Snapshot &snapshot)
{
    // A signed-out Codex account counts too, so the kind is still offered and its sign-in prompt
    // can be reached.
    return std::any_of(snapshot.accounts.begin(), snapshot.accounts.end(),
                       [](const Account &account) { return account.provider == Account::Provider::codex; });
}

QList<CliInfo> NewAgentSheetModel::installedClis(const Snapshot &snapshot)
{
    // A snapshot without a tool catalogue is treated as one with nothing installed.
    QList<CliInfo> installed = snapshot.clis.value_or(QList<CliInfo>());
    installed.removeIf([](const CliInfo &cli) { return !cli.installed(); });
    return installed;
}

std::vector<ChoiceOption> NewAgentSheetModel::kinds(const Snapshot &snapshot)
{
    const auto option = [](Agent::Kind kind, const QString &label) { return ChoiceOption{rawText(kind), label}; };
    std::vector<ChoiceOption> offered;
    if (hasCodex(snapshot)) {
        offered.push_back(option(Agent::Kind::claude, QStringLiteral("Claude Code")));
        offered.push_back(option(Agent::Kind::codex, QStringLiteral("Codex")));
    } else {
        offered.push_back(option(Agent::Kind::claude, tr("Agente")));
    }
    offered.push_back(option(Agent::Kind::cli, tr("Otro CLI")));
    offered.push_back(option(Agent::Kind::shell, tr("Terminal")));
    return offered;
}

QList<std::pair<QString, QString>> NewAgentSheetModel::efforts(const Snapshot &snapshot) const
{
    return RunChoices::efforts(m_kind, model(), snapshot);
}

bool NewAgentSheetModel::ready(const Snapshot &snapshot) const
{
    // Every kind needs a project that is in this snapshot. Beyond that a shell needs nothing, a
    // cli needs a command or an installed tool, and the other kinds need an account.
    if (!project(snapshot))
        return false;
    switch (m_kind) {
    case Agent::Kind::shell: return true;
    case Agent::Kind::cli: {
        if (m_cliID == NewAgentLaunch::custom)
            return !NewAgentLaunch::trimmed(m_command).isEmpty();
        // Checked against the current snapshot, so a tool removed while the sheet is open stops
        // the launch.
        const QList<CliInfo> installed = installedClis(snapshot);
        return std::any_of(installed.begin(), installed.end(), [&](const CliInfo &cli) { return cli.id == m_cliID; });
    }
    case Agent::Kind::claude:
    case Agent::Kind::codex: break;
    }
    return !m_accountID.isEmpty();
}

std::optional<QString> NewAgentSheetModel::blocker(const Snapshot &snapshot) const
{
    // An empty result does not prove that launching is possible: it is also empty when no account
    // is signed in, so callers must ask ready() for that.
    if (ready(snapshot))
        return std::nullopt;
    if (!project(snapshot))
        return tr("Agrega un proyecto primero.");
    switch (m_kind) {
    // Not reached in practice, since ready() accepts a shell as soon as it has a project; the case
    // completes the switch.
    case Agent::Kind::shell: return std::nullopt;
    case Agent::Kind::cli:
        return m_cliID == NewAgentLaunch::custom ? tr("Escribe el comando que va a correr.")
                                                 : tr("Elige un CLI instalado.");
    case Agent::Kind::claude:
    case Agent::Kind::codex: break;
    }
    // Without any signed-in account the sign-in prompt says what to do.
    if (signedIn(snapshot).isEmpty())
        return std::nullopt;
    return tr("Elige una cuenta.");
}

bool NewAgentSheetModel::skipping() const
{
    // The mode survives a change of kind, so the kind must be tested too, or a terminal could be
    // shown as skipping permissions.
    return m_permissions == RunChoices::bypass && isDeep(m_kind);
}

QString NewAgentSheetModel::title() const
{
    return m_kind == Agent::Kind::shell ? tr("Nueva terminal") : tr("Nuevo agente");
}

QString NewAgentSheetModel::launchTitle() const
{
    if (m_kind == Agent::Kind::shell)
        return tr("Abrir terminal");
    return skipping() ? tr("Lanzar sin permisos") : tr("Lanzar agente");
}

bool NewAgentSheetModel::showsSignIn(const Snapshot &snapshot) const
{
    // signedIn() is also empty for shell and cli, so the empty list alone cannot decide whether to
    // prompt.
    return isDeep(m_kind) && signedIn(snapshot).isEmpty();
}

QString NewAgentSheetModel::signInText() const
{
    return m_kind == Agent::Kind::codex ? tr("Inicia sesión en Codex primero.")
                                        : tr("Primero inicia sesión en una cuenta.");
}

QString NewAgentSheetModel::permissionWarning() const
{
    if (m_kind == Agent::Kind::codex)
        return tr("Codex va a editar, borrar y correr comandos sin preguntarte y fuera de su sandbox. "
                  "Úsalo solo en carpetas que puedas recuperar.");
    return tr("Claude va a editar, borrar y correr comandos sin preguntarte. "
              "Úsalo solo en carpetas que puedas recuperar.");
}

QJsonObject NewAgentSheetModel::launch(const Snapshot &snapshot)
{
    // A launch that skips permissions leaves the remembered mode as it was.
    if (m_permissions != RunChoices::bypass) {
        // An empty mode is saved as well, so returning to no explicit mode is remembered.
        m_savedPermissions = m_permissions;
        m_defaults.setString(NewAgentKeys::permissions, m_permissions);
    }
    return body(snapshot);
}

QJsonObject NewAgentSheetModel::body(const Snapshot &snapshot) const
{
    const bool deep = isDeep(m_kind);
    const QString typed = NewAgentLaunch::trimmed(m_name);
    // A name that trims to nothing gets a generated one, and auto_name tells the two cases apart
    // in the request.
    const QString name = typed.isEmpty()
        ? NewAgentLaunch::automaticName(NewAgentLaunch::baseWord(m_kind, m_cliID, m_command), snapshot)
        : typed;
    QJsonObject body{
        {QStringLiteral("kind"), rawText(m_kind)},      {QStringLiteral("name"), name},
        {QStringLiteral("auto_name"), typed.isEmpty()}, {QStringLiteral("keep_branch"), m_keepBranch},
        {QStringLiteral("project_id"), m_projectID},
    };
    if (!m_folder.isEmpty())
        body.insert(QStringLiteral("folder"), m_folder);
    if (deep)
        body.insert(QStringLiteral("account_id"), m_accountID);
    // A prompt typed before switching to a terminal stays in the model but is not sent.
    if (!m_prompt.isEmpty() && m_kind != Agent::Kind::shell)
        body.insert(QStringLiteral("prompt"), m_prompt);
    // Model, effort and permission mode are left out when empty instead of being sent as empty
    // strings.
    if (deep && !model().isEmpty())
        body.insert(QStringLiteral("model"), model());
    if (deep && !effort().isEmpty())
        body.insert(QStringLiteral("effort"), effort());
    if (deep && !m_permissions.isEmpty())
        body.insert(QStringLiteral("permission_mode"), m_permissions);
    // The remembered switch may be on for a terminal or a place that is no repository, so it is
    // combined with both tests. The key itself is always sent.
    body.insert(QStringLiteral("worktree"), m_kind != Agent::Kind::shell && isRepo(snapshot) && m_worktree);
    // The chosen conversation is not cleared by setKind(), so the kind is tested again here.
    if (deep && m_resuming)
        body.insert(QStringLiteral("session"), *m_resuming);
    if (m_kind == Agent::Kind::cli) {
        body.insert(QStringLiteral("cli"), m_cliID);
        if (m_cliID == NewAgentLaunch::custom)
            body.insert(QStringLiteral("command"), NewAgentLaunch::trimmed(m_command));
    }
    return body;
}

int sectionsMaxHeight(std::optional<int> visibleHeight)
{
    if (!visibleHeight)
        return 540;
    // Heights up to 500 give 240 and heights from 880 give 620; in between, 700 gives 440.
    return std::clamp(*visibleHeight - 260, 240, 620);
}

QString branchSlug(const QString &name)
{
    if (name.isEmpty())
        return QCoreApplication::translate("NewAgentSheet", "nombre");
    QStringList pieces;
    QString piece;
    // Walks whole code points, so a letter stored as a surrogate pair is not split. Accented
    // letters are kept as they are.
    for (const char32_t c : name.toLower().toUcs4()) {
        if (QChar::isLetterOrNumber(c)) {
            piece += QString::fromUcs4(&c, 1);
        } else if (!piece.isEmpty()) {
            // A run of other characters ends a piece once; the empty check keeps repeated or
            // leading ones from adding empty pieces.
            pieces << piece;
            piece.clear();
        }
    }
    // The last piece has no separator after it when the name ends in a letter or number, so it is
    // added here. "Fix  API v2!" gives "fix-api-v2".
    if (!piece.isEmpty())
        pieces << piece;
    return pieces.join(u'-');
}

} // namespace corvane
