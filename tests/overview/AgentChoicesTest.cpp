/*
 * Checks which models, effort levels and modes an agent is offered and which one is marked as
 * current. The offer depends on the agent's kind and on the model lists in the snapshot; the mark
 * comes from the agent's own id or, without one, from its label. The cases concentrate on what
 * happens when a list, an id or a label is absent or matches only in part.
 */
#include "overview/AgentChoices.h"

#include "Agents.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Reduces choices to their ids, keeping the order, so a comparison also catches a changed order.
QStringList choiceIDs(const QList<AgentChoice> &choices)
{
    QStringList list;
    for (const AgentChoice &choice : choices)
        list << choice.id;
    return list;
}

CodexModel codex(const QString &id, const QString &name, QList<QString> efforts, bool isDefault = false)
{
    CodexModel model;
    model.id = id;
    model.displayName = name;
    model.efforts = std::move(efforts);
    model.isDefault = isDefault;
    return model;
}

TEST(AgentChoices, isCurrentMarksOneChoiceAtMost)
{
    const QList<AgentChoice> levels = AgentChoices::efforts();
    struct Case {
        std::optional<QString> value;
        QStringList current;
    };
    // Matching ignores case and accepts an id that begins the value, so "high-extra" marks high.
    // "xhigh" merely contains high and marks xhigh alone.
    const QList<Case> cases{
        {"High", {"high"}}, {"xhigh", {"xhigh"}}, {"high-extra", {"high"}}, {"turbo", {}}, {std::nullopt, {}},
    };
    for (const Case &c : cases) {
        QStringList marked;
        // Asks about each level in turn; a second match would show up as an extra id in the list.
        for (const AgentChoice &level : levels)
            if (AgentChoices::isCurrent(level.id, levels, c.value))
                marked << level.id;
        EXPECT_EQ(marked, c.current) << c.value.value_or("none").toStdString();
    }
    // Of two ids that both begin the value, the longer one alone is current.
    const QList<AgentChoice> nested{{"opus", "Opus"}, {"opus-4", "Opus 4"}};
    EXPECT_FALSE(AgentChoices::isCurrent("opus", nested, QStringLiteral("opus-4-1")));
    EXPECT_TRUE(AgentChoices::isCurrent("opus-4", nested, QStringLiteral("opus-4-1")));
}

TEST(AgentChoices, theCurrentEffortIsAnIdNeverALabelMixedWithIds)
{
    const QList<AgentChoice> levels = AgentChoices::efforts();
    Agent agent = test::agent("a", Status::ready);
    EXPECT_EQ(AgentChoices::currentEffort(agent, levels), std::nullopt);
    // This label begins with no level id, so it has to be translated into one.
    agent.effortLabel = QStringLiteral("Muy alto");
    EXPECT_EQ(AgentChoices::currentEffort(agent, levels), QStringLiteral("xhigh"));
    // A label that already matches an id is returned as it stands, capital included; isCurrent
    // ignores case, so it still marks high.
    agent.effortLabel = QStringLiteral("High");
    EXPECT_EQ(AgentChoices::currentEffort(agent, levels), QStringLiteral("High"));
    agent.effort = QStringLiteral("low"); // the id wins over whatever the label says
    EXPECT_EQ(AgentChoices::currentEffort(agent, levels), QStringLiteral("low"));
}

TEST(AgentChoices, codexModelsAndTheirEfforts)
{
    Agent agent = test::agent("a", Status::ready, "p", Agent::Kind::codex);
    // Without a Codex list there is nothing to choose from, yet the agent's own model stays
    // current and the full five levels are offered.
    Snapshot snapshot;
    agent.model = QStringLiteral("gpt-x");
    EXPECT_TRUE(AgentChoices::models(agent, snapshot).options.isEmpty());
    EXPECT_EQ(AgentChoices::models(agent, snapshot).current, QStringLiteral("gpt-x"));
    EXPECT_EQ(AgentChoices::efforts(agent, snapshot).size(), 5);

    snapshot.codexModels = QList<CodexModel>{codex("m1", "Uno", {"low"}),
                                             codex("m2", "Dos", {"minimal", "high"}, true)};
    // With no model id, the label is looked up among the display names, and the levels shrink to
    // those of the model found.
    agent.model.reset();
    agent.modelLabel = QStringLiteral("Uno");
    EXPECT_EQ(AgentChoices::models(agent, snapshot).current, QStringLiteral("m1"));
    EXPECT_EQ(choiceIDs(AgentChoices::efforts(agent, snapshot)), QStringList{"low"});

    // A model missing from the list falls back to the default one, whose unknown levels drop out.
    agent.modelLabel.reset();
    agent.model = QStringLiteral("gone");
    EXPECT_EQ(choiceIDs(AgentChoices::efforts(agent, snapshot)), QStringList{"high"});
    EXPECT_EQ(choiceIDs(AgentChoices::modes(agent)), (QStringList{"default", "acceptEdits", "auto"}));
}

TEST(AgentChoices, claudeUsesTheBuiltInListAndEveryLevel)
{
    const Agent agent = test::agent("a", Status::ready);
    Snapshot snapshot;
    // The list is set but empty, which must lead to the built-in models and not to an empty menu.
    snapshot.claudeModels = QList<ClaudeModel>();
    EXPECT_EQ(AgentChoices::models(agent, snapshot).options.size(), ClaudeModel::fallback().size());
    EXPECT_EQ(AgentChoices::efforts(agent, snapshot).size(), 5);
    EXPECT_EQ(AgentChoices::modes(agent).size(), 4);
}

} // namespace
