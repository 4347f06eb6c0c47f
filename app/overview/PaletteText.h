#pragma once

#include "link/Snapshot.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

// How a mention names an agent or a project: its name with each plain space made "-",
// lowercased. 'Web App' is '@web-app'; accents stay.
QString mentionKey(const QString &name);

// What the command palette reads in its one text field: words that begin with "@" name
// agents, projects or everyone; the other words are an order for them. Every answer is
// computed afresh from the text, the snapshot and the selected agent.
class PaletteText {
public:
    PaletteText(QString text, Snapshot snapshot, std::optional<QString> selectedAgentID);

    // The mention names that address every target.
    static const QSet<QString> &everyone();

    const QString &text() const { return m_text; }
    const Snapshot &snapshot() const { return m_snapshot; }

    // The agents an order can go to: live and not a shell, in snapshot order.
    QList<Agent> targets() const;
    // The selected agent, when it could take an order.
    std::optional<Agent> selectedTarget() const;

    // The mention being typed at the end of the text, lowercased and without its "@". Only
    // an "@" that begins a word starts a mention: 'foo@' is plain text.
    std::optional<QString> fragment() const;
    // Completion candidates for `fragment`: "todos", the targets, then projects, at most 6.
    QStringList suggestions() const;
    // The text once the mention being typed is replaced by "@", `name` and a space.
    QString completed(const QString &name) const;

    // The mention names, in text order, repeats kept.
    QStringList mentioned() const;
    // The projects the mentions name; a target of the same key takes the mention instead.
    QList<Project> mentionedProjects() const;
    // Who receives the order: without mentions the selected target, else whom they name.
    QList<Agent> recipients() const;
    // The words that are not mentions, joined by single spaces.
    QString order() const;

    // The palette's query test: the whole trimmed text, folded, begins the title or one of
    // its words. A blank text matches every title.
    bool matches(const QString &title) const;
    // The text trimmed of spaces and tabs is empty.
    bool isBlank() const;
    // The name of the agent's project; empty when the snapshot lacks it.
    QString projectName(const Agent &agent) const;

private:
    // Where the mention being typed begins, or -1.
    qsizetype typedMentionStart() const;
    const Agent &target(qsizetype i) const { return m_snapshot.agents[m_targets[i]]; }

    QString m_text;
    Snapshot m_snapshot;
    std::optional<QString> m_selectedAgentID;
    QStringList m_words;
    // Read once, as every row of a long list asks again: the folded query test's needle,
    // where the targets are among the agents, the first project of each id.
    QString m_needle;
    QList<qsizetype> m_targets;
    // The targets' mention keys, in the same order; only read once the text holds a mention.
    QStringList m_targetKeys;
    QHash<QString, qsizetype> m_projectIndex;
};

} // namespace corvane
