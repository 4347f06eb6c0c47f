/*
 * Pins down what the run settings offer for an agent and which picks lead to something to send.
 * Rows carry options and a chosen value; a helper flattens the options to text, so that labels,
 * order and section headings are compared together. The choice functions return a value only when
 * a pick is a change worth sending. All of it runs on agents, accounts and model lists built in
 * memory, without a store or a runner.
 */
#include "mascot/RunChoices.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

Account account(const char *id, std::optional<Account::Provider> provider, bool signedIn)
{
    Account value;
    value.id = QString::fromLatin1(id);
    // The label differs from the id only in case, so a row that showed the id in its place would
    // fail.
    value.label = value.id.toUpper();
    value.provider = provider;
    // A signed-out account keeps auth at its default. c2 is built that way and is labelled "C2
    // (sesión cerrada)" in the row.
    if (signedIn)
        value.auth = Account::Auth{true, std::nullopt, std::nullopt};
    return value;
}

Agent agent(Agent::Kind kind)
{
    Agent value;
    value.id = QStringLiteral("a1");
    value.kind = kind;
    return value;
}

CodexModel codex(const char *id, QList<QString> efforts, bool isDefault = false)
{
    CodexModel model;
    model.id = QString::fromLatin1(id);
    model.displayName = model.id.toUpper();
    model.efforts = std::move(efforts);
    model.isDefault = isDefault;
    return model;
}

ClaudeModel claude(const char *id)
{
    ClaudeModel model;
    model.id = QString::fromLatin1(id);
    model.displayName = model.id.toUpper();
    return model;
}

// "value=label" for each option, a "|" before a section and its heading.
QStringList shown(const RunRow &row)
{
    QStringList list;
    for (const ChoiceOption &option : row.options) {
        // An empty heading still counts as a section and adds a bare "|", as the one before
        // "bypassPermissions" does.
        if (option.section)
            list << QStringLiteral("|") + *option.section;
        list << option.value.toString() + u'=' + option.label;
    }
    return list;
}

QStringList ids(const QList<std::pair<QString, QString>> &efforts)
{
    QStringList list;
    for (const auto &[id, label] : efforts)
        list << id;
    return list;
}

Snapshot withAccounts()
{
    Snapshot snapshot;
    // c3 names no provider and is offered to the Claude agent but not to the Codex one: a missing
    // provider counts as Claude's.
    snapshot.accounts = {account("c1", Account::Provider::claude, true), account("c2", std::nullopt, false),
                         account("c3", std::nullopt, true), account("x1", Account::Provider::codex, true),
                         account("x2", Account::Provider::codex, false)};
    return snapshot;
}

TEST(RunChoicesTest, AccountsOfTheProviderSignedInOrTheAgentsOwn)
{
    const Snapshot snapshot = withAccounts();
    Agent claudeAgent = agent(Agent::Kind::claude);
    // c2 is signed out and still offered, because it is the agent's own. x2 is signed out too, but
    // the Codex agent has no account, so it stays out of that row.
    claudeAgent.accountId = QStringLiteral("c2");
    EXPECT_EQ(shown(RunChoices::accountRow(claudeAgent, snapshot)),
              QStringList({u"c1=C1"_qs, u"c2=C2 (sesión cerrada)"_qs, u"c3=C3"_qs}));
    EXPECT_EQ(RunChoices::accountRow(claudeAgent, snapshot).chosen, u"c2"_qs);

    const Agent codexAgent = agent(Agent::Kind::codex);
    // Without an account: "Ninguna" is shown as chosen, and choosing it sends nothing.
    EXPECT_EQ(shown(RunChoices::accountRow(codexAgent, snapshot)), QStringList({u"x1=X1"_qs, u"=Ninguna"_qs}));
    EXPECT_EQ(RunChoices::accountRow(codexAgent, snapshot).chosen, QString());
    EXPECT_FALSE(RunChoices::accountChoice(codexAgent, snapshot, QString()));
    EXPECT_TRUE(RunChoices::accounts(agent(Agent::Kind::shell), snapshot).isEmpty());
}

TEST(RunChoicesTest, AccountChoicesSendOnlyARealMove)
{
    const Snapshot snapshot = withAccounts();
    Agent a = agent(Agent::Kind::claude);
    a.accountId = QStringLiteral("c2");
    // "sent" is the id that should go out, or nothing. An id is held back when it is the agent's
    // own, already pending, offered only to the other provider or unknown.
    struct Row {
        std::optional<QString> pending;
        const char *value;
        std::optional<QString> sent;
    };
    const Row table[] = {
        {std::nullopt, "c1", u"c1"_qs},     {std::nullopt, "c2", std::nullopt}, // its own, signed out
        {std::nullopt, "x1", std::nullopt}, // not offered
        {u"c3"_qs, "c3", std::nullopt}, // already pending
        {u"c3"_qs, "c1", u"c1"_qs},         {std::nullopt, "nope", std::nullopt},
    };
    for (const Row &row : table) {
        // One agent serves all rows, so the pending account is set each time, also back to nothing
        // after a row that had one.
        a.pendingAccount = row.pending;
        const auto chosen = RunChoices::accountChoice(a, snapshot, QString::fromLatin1(row.value));
        EXPECT_EQ(chosen ? std::optional(chosen->id) : std::nullopt, row.sent) << row.value;
    }
    a.pendingAccount = QStringLiteral("c3");
    // The pending c3 shows as chosen although the agent's own account is still c2.
    EXPECT_EQ(RunChoices::accountRow(a, snapshot).chosen, u"c3"_qs);
    EXPECT_EQ(RunChoices::pending(a, snapshot)->label, u"C3"_qs);
    // A pending id that no account has gives nothing, so callers must check before they read a
    // label.
    a.pendingAccount = QStringLiteral("gone");
    EXPECT_FALSE(RunChoices::pending(a, snapshot));
}

TEST(RunChoicesTest, ModelRows)
{
    Snapshot none;
    Agent claudeAgent = agent(Agent::Kind::claude);
    // The built-in list, without older versions.
    EXPECT_EQ(shown(RunChoices::modelRow(claudeAgent, none)),
              QStringList({u"=El de la cuenta"_qs, u"fable=Fable"_qs, u"opus=Opus"_qs, u"sonnet=Sonnet"_qs,
                           u"haiku=Haiku"_qs}));

    Snapshot reported;
    // The older versions keep their reported order under their heading: claude-3, then claude-2.
    // The agent's model is in neither group, so it is added at the end under its own label,
    // "Misterio", and the menu can still show what is in use.
    reported.claudeModels = QList<ClaudeModel>{claude("claude-3"), claude("opus"), claude("claude-2")};
    claudeAgent.model = QStringLiteral("mystery");
    claudeAgent.modelLabel = QStringLiteral("Misterio");
    EXPECT_EQ(shown(RunChoices::modelRow(claudeAgent, reported)),
              QStringList({u"opus=OPUS"_qs, u"|Versiones anteriores"_qs, u"claude-3=CLAUDE-3"_qs,
                           u"claude-2=CLAUDE-2"_qs, u"mystery=Misterio"_qs}));

    Agent codexAgent = agent(Agent::Kind::codex);
    // With no Codex list reported, the row has a single entry: an empty value under the agent's
    // model label.
    codexAgent.modelLabel = QStringLiteral("GPT");
    EXPECT_EQ(shown(RunChoices::modelRow(codexAgent, none)), QStringList({u"=GPT"_qs}));
    codexAgent.model = QStringLiteral("unknown");
    reported.codexModels = QList<CodexModel>{codex("m1", {})};
    // A Codex model the list does not hold gets no entry: nothing shows as chosen.
    EXPECT_EQ(shown(RunChoices::modelRow(codexAgent, reported)), QStringList({u"m1=M1"_qs}));

    // modelChoice gets no snapshot, so it cannot tell whether a model is offered. It holds back
    // the empty value and the agent's own model, and lets "m1" through.
    EXPECT_FALSE(RunChoices::modelChoice(codexAgent, QString()));
    EXPECT_FALSE(RunChoices::modelChoice(codexAgent, u"unknown"_qs));
    EXPECT_EQ(RunChoices::modelChoice(codexAgent, u"m1"_qs), u"m1"_qs);
}

TEST(RunChoicesTest, EffortsOffered)
{
    Snapshot snapshot;
    const QStringList all{u"minimal"_qs, u"low"_qs, u"medium"_qs, u"high"_qs, u"xhigh"_qs, u"max"_qs};
    Agent codexAgent = agent(Agent::Kind::codex);
    EXPECT_EQ(ids(RunChoices::efforts(codexAgent, snapshot)), all) << "no Codex models: all six";

    // Both models list their efforts out of order, so the results show the sorting: m1's high, low
    // comes back as low, high. "other" is not in the list and falls back to m2, the one marked as
    // default.
    snapshot.codexModels = QList<CodexModel>{codex("m1", {u"high"_qs, u"low"_qs}),
                                             codex("m2", {u"max"_qs, u"minimal"_qs}, true)};
    codexAgent.model = QStringLiteral("m1");
    EXPECT_EQ(ids(RunChoices::efforts(codexAgent, snapshot)), QStringList({u"low"_qs, u"high"_qs}));
    codexAgent.model = QStringLiteral("other");
    EXPECT_EQ(ids(RunChoices::efforts(codexAgent, snapshot)), QStringList({u"minimal"_qs, u"max"_qs}))
        << "the default model's, in the table's order";

    // The Codex models in the snapshot have no say here: Claude gets the fixed list without its
    // first entry, "minimal".
    EXPECT_EQ(ids(RunChoices::efforts(agent(Agent::Kind::claude), snapshot)), all.mid(1)) << "never Mínimo";
}

TEST(RunChoicesTest, EffortRowShowsTheAccountsDefaultOrAnUnlistedEffort)
{
    Snapshot snapshot;
    Agent a = agent(Agent::Kind::claude);
    EXPECT_EQ(shown(RunChoices::effortRow(a, snapshot)).first(), u"=El de la cuenta"_qs);
    // Claude is not offered "minimal", so it goes last with its id as its label. Now that an
    // effort is set, the entry for the account's default no longer leads the row.
    a.effort = QStringLiteral("minimal");
    const QStringList withUnlisted = shown(RunChoices::effortRow(a, snapshot));
    EXPECT_EQ(withUnlisted.first(), u"low=Bajo"_qs);
    EXPECT_EQ(withUnlisted.last(), u"minimal=minimal"_qs);
    EXPECT_FALSE(RunChoices::effortChoice(a, u"minimal"_qs));
    EXPECT_EQ(RunChoices::effortChoice(a, u"high"_qs), u"high"_qs);
}

TEST(RunChoicesTest, PermissionModes)
{
    Agent claudeAgent = agent(Agent::Kind::claude);
    EXPECT_EQ(shown(RunChoices::modeRow(claudeAgent)),
              QStringList({u"default=Preguntar"_qs, u"acceptEdits=Aceptar ediciones"_qs, u"plan=Planear"_qs,
                           u"auto=Automático"_qs, u"|"_qs, u"bypassPermissions=Omitir permisos"_qs}));
    // Shown as chosen though the agent reports no mode, which is why the row's chosen value cannot
    // decide what to send.
    EXPECT_EQ(RunChoices::modeRow(claudeAgent).chosen, u"default"_qs);
    // "Preguntar" with no reported mode is sent: only a reported mode is compared.
    EXPECT_EQ(RunChoices::modeChoice(claudeAgent, u"default"_qs), u"default"_qs);
    claudeAgent.permissionMode = QStringLiteral("bypassPermissions");
    EXPECT_FALSE(RunChoices::modeChoice(claudeAgent, RunChoices::bypass));

    Agent codexAgent = agent(Agent::Kind::codex);
    // Codex has no "plan" option. The row must not pick another in its place, so the search for
    // the chosen value ends at -1.
    codexAgent.permissionMode = QStringLiteral("plan");
    const RunRow codexRow = RunChoices::modeRow(codexAgent);
    EXPECT_FALSE(shown(codexRow).contains(u"plan=Planear"_qs));
    EXPECT_EQ(firstMatching(codexRow.options, codexRow.chosen), -1);
}

} // namespace
