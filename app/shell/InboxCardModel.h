#pragma once

#include "link/Agent.h"

#include <QCoreApplication>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

namespace corvane {

// A code-like text cut to a number of lines, with how many lines it leaves
// out, so a card never asks the user to allow more than it shows.
struct Excerpt {
    QString text;
    int hiddenLines = 0;

    static Excerpt of(const QString &text, int lines);
    // "+N líneas" under a cut block; empty when nothing was cut.
    QString hiddenMark() const;
    bool operator==(const Excerpt &) const = default;
};

// Everything an inbox card shows, derived from the agent, the unseen set and
// the projects; no widget, so it is checked without a screen.
struct InboxCardModel {
    Agent agent;
    std::optional<Project> project;
    std::optional<Question> question;
    bool unseen = false;
    bool answerable = false;
    QString state; // why the agent is listed
    QString headerButton; // "Ver tarjeta" or "Contestar en su tarjeta"

    static InboxCardModel of(const Agent &agent, const QSet<QString> &unseen, const QList<Project> &projects);
    bool operator==(const InboxCardModel &) const = default;

    // The answerable request: "Quiere correr" / "Quiere usar X", its subject
    // (up to 4 lines), its change (up to 10) and its description.
    QString asks() const;
    std::optional<Excerpt> subject() const;
    std::optional<Excerpt> changeBlock() const;
    std::optional<QString> description() const;

    // The text under the header when the card is not answerable: the failure
    // cause for an agent in error, in the words of its card, tile and sidebar
    // row, else its reply; none when there is nothing.
    std::optional<QString> middleText() const;
    int middleLines() const;

    // The links row, only for a ready agent.
    std::optional<QUrl> pullRequestLink() const;
    QString pullRequestTitle() const;
    std::optional<QUrl> artifactLink() const;

    // The change a request would make: up to 4 old lines marked "− " then up
    // to 6 new ones marked "+ ", or the first 10 lines of written content.
    static std::optional<Excerpt> change(const Question::Input &input);
    // The last two meaningful lines of a reply, without Markdown marks.
    static QString lastLines(const QString &text);
    // Questions, plans and elicitations are answered on the agent's own card.
    static bool asksSomething(const QString &toolName);

    // Artifacts are only linked on the host where they are published.
    static constexpr const char *artifactHost = "claude.ai";

    Q_DECLARE_TR_FUNCTIONS(InboxCard)
};

} // namespace corvane
