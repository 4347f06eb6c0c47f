/*
 * Works out, from an agent and a snapshot, the models, efforts and modes to offer and which one
 * the agent has now. Codex agents take their own branch in `models()` and `efforts()`, the latter
 * finding its current model through the former. `currentEffort()` and `isCurrent()` then match
 * reported values against such lists. Nothing is kept between calls.
 */
#include "overview/AgentChoices.h"

#include "mascot/RunChoices.h"

#include <QCoreApplication>

namespace corvane::AgentChoices {

namespace {

// Free functions have no class to supply a translation context, so it is named here.
QString tr(const char *text)
{
    return QCoreApplication::translate("AgentChoices", text);
}

QList<AgentChoice> pairs(const auto &models)
{
    QList<AgentChoice> options;
    for (const auto &model : models)
        options.append({model.id, model.displayName});
    return options;
}

} // namespace

QList<AgentChoice> efforts()
{
    return {{QStringLiteral("low"), tr("Bajo")},
            {QStringLiteral("medium"), tr("Medio")},
            {QStringLiteral("high"), tr("Alto")},
            {QStringLiteral("xhigh"), tr("Muy alto")},
            {QStringLiteral("max"), tr("Máximo")}};
}

Models models(const Agent &agent, const Snapshot &snapshot)
{
    if (agent.kind == Agent::Kind::codex) {
        const QList<CodexModel> list = snapshot.codexModels.value_or(QList<CodexModel>());
        // The agent may report an id or only a label; the first model matching either wins, and
        // its id is what callers get.
        for (const CodexModel &model : list)
            if ((agent.model && *agent.model == model.id)
                || (agent.modelLabel && (*agent.modelLabel == model.displayName || *agent.modelLabel == model.id)))
                return {pairs(list), model.id};
        // No listed model matches, so the agent's own model value passes through, and may be
        // absent.
        return {pairs(list), agent.model};
    }
    const QList<ClaudeModel> &list = ClaudeModel::catalogue(snapshot.claudeModels);
    const std::optional<ClaudeModel> found = snapshot.claudeModel(agent);
    return {pairs(list), found ? std::optional(found->id) : agent.model};
}

QList<AgentChoice> efforts(const Agent &agent, const Snapshot &snapshot)
{
    if (agent.kind != Agent::Kind::codex)
        return efforts();
    const std::optional<QString> current = models(agent, snapshot).current;
    const QList<CodexModel> list = snapshot.codexModels.value_or(QList<CodexModel>());
    const CodexModel *model = nullptr;
    for (const CodexModel &candidate : list)
        if (current && candidate.id == *current) {
            model = &candidate;
            break;
        }
    // The current model is unknown or not listed, so the first one marked as default stands in;
    // with no default either, every level is offered.
    if (!model)
        for (const CodexModel &candidate : list)
            if (candidate.isDefault.value_or(false)) {
                model = &candidate;
                break;
            }
    if (!model)
        return efforts();
    QList<AgentChoice> offered;
    // Walking the full table keeps its order; a level the model names but the table lacks is left
    // out.
    for (const AgentChoice &level : efforts())
        if (model->efforts.contains(level.id))
            offered.append(level);
    return offered;
}

QList<AgentChoice> modes(const Agent &agent)
{
    QList<AgentChoice> list;
    for (const auto &[id, label] : RunChoices::modes(agent.kind))
        if (id != RunChoices::bypass)
            list.append({id, label});
    return list;
}

std::optional<QString> currentEffort(const Agent &agent, const QList<AgentChoice> &levels)
{
    if (agent.effort)
        return agent.effort;
    if (!agent.effortLabel)
        return std::nullopt;
    for (const AgentChoice &level : levels)
        if (level.label.compare(*agent.effortLabel, Qt::CaseInsensitive) == 0)
            return level.id;
    return agent.effortLabel;
}

bool isCurrent(const QString &id, const QList<AgentChoice> &among, const std::optional<QString> &current)
{
    if (!current)
        return false;
    const QString value = current->toLower();
    for (const AgentChoice &choice : among)
        if (choice.id.toLower() == value)
            return id.toLower() == value;
    // Without an exact match, the longest id the value extends is the one current.
    qsizetype longest = -1;
    for (const AgentChoice &choice : among)
        if (value.startsWith(choice.id.toLower()))
            longest = std::max(longest, choice.id.size());
    // With ids `a-1` and `a-1-x` and the value `A-1-X-9`, both begin the value; the longest is 5,
    // so only `a-1-x` is current.
    return longest >= 0 && id.size() == longest && value.startsWith(id.toLower());
}

} // namespace corvane::AgentChoices
