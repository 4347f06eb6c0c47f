/*
 * Works out which run settings an agent is offered and which picks are worth sending. The row
 * functions turn the agent and the snapshot into options with one chosen value; the model and
 * effort rows add an entry of their own when the reported value is not among those on offer. The
 * choice functions take a picked value and give it back only if it should go to the runner. No
 * state is kept between calls, so the agent and snapshot passed in decide the result.
 */
#include "mascot/RunChoices.h"

#include "link/Catalogues.h"

#include <QCoreApplication>

#include <algorithm>

namespace corvane::RunChoices {

namespace {

// The tables hold source texts marked under the context "RunChoices", and the lookup here must use
// the same context to find their translations.
QString tr(const char *text)
{
    return QCoreApplication::translate("RunChoices", text);
}

struct Named {
    const char *id;
    const char *label;
};

// The order of the table is the order of the menu, and the ids are what gets compared and sent.
constexpr Named effortTable[] = {
    {"minimal", QT_TRANSLATE_NOOP("RunChoices", "Mínimo")}, {"low", QT_TRANSLATE_NOOP("RunChoices", "Bajo")},
    {"medium", QT_TRANSLATE_NOOP("RunChoices", "Medio")},   {"high", QT_TRANSLATE_NOOP("RunChoices", "Alto")},
    {"xhigh", QT_TRANSLATE_NOOP("RunChoices", "Muy alto")}, {"max", QT_TRANSLATE_NOOP("RunChoices", "Máximo")}};

constexpr Named modeTable[] = {{"default", QT_TRANSLATE_NOOP("RunChoices", "Preguntar")},
                               {"acceptEdits", QT_TRANSLATE_NOOP("RunChoices", "Aceptar ediciones")},
                               {"plan", QT_TRANSLATE_NOOP("RunChoices", "Planear")},
                               {"auto", QT_TRANSLATE_NOOP("RunChoices", "Automático")},
                               {"bypassPermissions", QT_TRANSLATE_NOOP("RunChoices", "Omitir permisos")}};

// Kinds other than Claude and Codex match no account, so such agents are offered none.
bool providerMatches(const Account &account, Agent::Kind kind)
{
    switch (kind) {
    case Agent::Kind::claude: return account.providerOrClaude() == Account::Provider::claude;
    case Agent::Kind::codex: return account.provider == Account::Provider::codex;
    default: return false;
    }
}

// A missing text and an empty one both count as not set.
bool blank(const std::optional<QString> &text)
{
    return !text || text->isEmpty();
}

ChoiceOption option(const QString &value, const QString &label, std::optional<QString> section = std::nullopt)
{
    return {value, label, std::move(section)};
}

} // namespace

// The agent's own account stays in the list after it is signed out, so that its row can still show
// it; others must be signed in.
QList<Account> accounts(const Agent &agent, const Snapshot &snapshot)
{
    QList<Account> offered;
    for (const Account &account : snapshot.accounts)
        if (providerMatches(account, agent.kind) && (account.signedIn() || account.id == agent.accountId))
            offered.append(account);
    return offered;
}

// Gives nothing when the named account is not in the snapshot, even though the agent has a move
// pending.
std::optional<Account> pending(const Agent &agent, const Snapshot &snapshot)
{
    if (!agent.pendingAccount)
        return std::nullopt;
    const Account *found = snapshot.findAccount(*agent.pendingAccount);
    return found ? std::optional(*found) : std::nullopt;
}

QList<std::pair<QString, QString>> efforts(const Agent &agent, const Snapshot &snapshot)
{
    return efforts(agent.kind, agent.model, snapshot);
}

// For Codex the model sets the limits: the given one if it is listed, otherwise the one marked as
// default, otherwise none at all. Other kinds do not look at the snapshot.
QList<std::pair<QString, QString>> efforts(Agent::Kind kind, const std::optional<QString> &model,
                                           const Snapshot &snapshot)
{
    std::optional<QList<QString>> allowed;
    if (kind == Agent::Kind::codex) {
        const QList<CodexModel> models = snapshot.codexModels.value_or(QList<CodexModel>());
        auto found = models.end();
        if (model)
            found = std::find_if(models.begin(), models.end(), [&](const CodexModel &m) { return m.id == *model; });
        if (found == models.end())
            found = std::find_if(models.begin(), models.end(),
                                 [](const CodexModel &m) { return m.isDefault.value_or(false); });
        if (found != models.end())
            allowed = found->efforts;
    }
    QList<std::pair<QString, QString>> offered;
    for (const Named &effort : effortTable) {
        const QString id = QString::fromLatin1(effort.id);
        // An allowed list decides alone; without one Codex gets all six efforts and the others all
        // but "minimal". A model that allows "high" and "low" yields Bajo and then Alto, in the
        // table's order, and an id the table lacks is not offered.
        if (allowed ? allowed->contains(id) : kind == Agent::Kind::codex || id != u"minimal")
            offered.append({id, tr(effort.label)});
    }
    return offered;
}

RunRow accountRow(const Agent &agent, const Snapshot &snapshot)
{
    RunRow row;
    // A pending move shows its target as chosen, ahead of the account still in use. With neither,
    // the chosen value is empty and matches the option for no account added below.
    row.chosen = agent.pendingAccount.value_or(agent.accountId.value_or(QString()));
    for (const Account &account : accounts(agent, snapshot))
        row.options.push_back(
            option(account.id, account.signedIn() ? account.label : account.label + tr(" (sesión cerrada)")));
    if (!agent.accountId)
        row.options.push_back(option(QString(), tr("Ninguna")));
    return row;
}

RunRow modelRow(const Agent &agent, const Snapshot &snapshot)
{
    RunRow row;
    row.chosen = agent.model.value_or(QString());
    // An unset model needs an option with the empty value, or the chosen value would match nothing
    // in the list.
    if (blank(agent.model))
        row.options.push_back(option(QString(), agent.modelLabel.value_or(tr("El de la cuenta"))));
    if (agent.kind == Agent::Kind::codex) {
        for (const CodexModel &model : snapshot.codexModels.value_or(QList<CodexModel>()))
            row.options.push_back(option(model.id, model.displayName));
        return row;
    }
    const QList<ClaudeModel> &models = ClaudeModel::catalogue(snapshot.claudeModels);
    // The prefix sorts the catalogue into two groups, and the two loops put the older group last
    // while keeping the catalogue's order within each.
    const auto older = [](const ClaudeModel &model) { return model.id.startsWith(u"claude-"); };
    for (const ClaudeModel &model : models)
        if (!older(model))
            row.options.push_back(option(model.id, model.displayName));
    // Only the first older model carries the section title, and none does when there are no older
    // models.
    bool sectioned = false;
    for (const ClaudeModel &model : models) {
        if (!older(model))
            continue;
        row.options.push_back(
            option(model.id, model.displayName, sectioned ? std::nullopt : std::optional(tr("Versiones anteriores"))));
        sectioned = true;
    }
    // A model in use that the catalogue does not list is added at the end, so that the menu can
    // still show it as chosen.
    const bool listed = std::any_of(models.begin(), models.end(),
                                    [&](const ClaudeModel &m) { return m.id == agent.model; });
    if (!blank(agent.model) && !listed)
        row.options.push_back(option(*agent.model, agent.modelLabel.value_or(*agent.model)));
    return row;
}

RunRow effortRow(const Agent &agent, const Snapshot &snapshot)
{
    RunRow row;
    row.chosen = agent.effort.value_or(QString());
    if (blank(agent.effort))
        row.options.push_back(option(QString(), tr("El de la cuenta")));
    bool offered = false;
    for (const auto &[id, label] : efforts(agent, snapshot)) {
        row.options.push_back(option(id, label));
        offered = offered || id == agent.effort;
    }
    // An effort the model does not offer, say "max" where the list ends at "high", is kept as an
    // extra option under its reported label, or its id if it has none.
    if (!blank(agent.effort) && !offered)
        row.options.push_back(option(*agent.effort, agent.effortLabel.value_or(*agent.effort)));
    return row;
}

// Codex is not offered "plan", so it gets four modes and other kinds five.
QList<std::pair<QString, QString>> modes(Agent::Kind kind)
{
    QList<std::pair<QString, QString>> offered;
    for (const Named &mode : modeTable) {
        const QString id = QString::fromLatin1(mode.id);
        if (id != u"plan" || kind != Agent::Kind::codex)
            offered.append({id, tr(mode.label)});
    }
    return offered;
}

RunRow modeRow(const Agent &agent)
{
    RunRow row;
    // An agent that reports no mode is shown as being on "default".
    row.chosen = agent.permissionMode.value_or(QStringLiteral("default"));
    for (const auto &[id, label] : modes(agent.kind))
        row.options.push_back(option(id, label, id == bypass ? std::optional(QString()) : std::nullopt));
    return row;
}

// An account can be listed and still not be a valid pick: a signed-out one gives nothing.
std::optional<Account> accountChoice(const Agent &agent, const Snapshot &snapshot, const QString &value)
{
    const QList<Account> offered = accounts(agent, snapshot);
    const auto it = std::find_if(offered.begin(), offered.end(),
                                 [&](const Account &account) { return account.id == value; });
    if (it == offered.end() || !it->signedIn())
        return std::nullopt;
    // Compared with the pending account when there is one. During a move from A to B, picking B
    // sends nothing, while picking A is a change and goes through.
    if (value == (agent.pendingAccount ? agent.pendingAccount : agent.accountId))
        return std::nullopt;
    return *it;
}

// The empty option only shows that no model is set, so picking it sends nothing.
std::optional<QString> modelChoice(const Agent &agent, const QString &value)
{
    if (value.isEmpty() || value == agent.model)
        return std::nullopt;
    return value;
}

// The same rule as for models: neither the empty option nor the effort already set is sent.
std::optional<QString> effortChoice(const Agent &agent, const QString &value)
{
    if (value.isEmpty() || value == agent.effort)
        return std::nullopt;
    return value;
}

// Compared with the reported mode, not with the fallback that modeRow shows, so picking "default"
// is still sent when the agent reports no mode.
std::optional<QString> modeChoice(const Agent &agent, const QString &value)
{
    if (agent.permissionMode == value)
        return std::nullopt;
    return value;
}

} // namespace corvane::RunChoices
