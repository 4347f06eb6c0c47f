#pragma once

#include "link/Project.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace corvane {

// What the git chip and its detail say about a branch. Pure: the views only draw it.
namespace RepoText {

// One piece of the chip, left to right.
struct ChipPart {
    enum class Kind { pull, branch, changes, ahead, behind, unpublished };
    enum class Tone { quiet, accent, danger };
    Kind kind;
    QString text;
    Tone tone = Tone::quiet;
    bool operator==(const ChipPart &) const = default;
};

// The pull request that still counts: an open or draft one.
std::optional<PullRequest> openPull(const RepoStatus &repo);
// "#12", in the danger tone when its checks fail or changes were asked for.
ChipPart pullMark(const PullRequest &pull);
QList<ChipPart> chip(const RepoStatus &repo);
// The chip's tooltip: "main · 3 por subir · 2 por traer · 1 sin commit".
QString summary(const RepoStatus &repo);

// The detail's title line under the name: where the remote is.
QString whereabouts(const RepoStatus &repo);
QString pushTitle(const RepoStatus &repo);
// Where a push goes: "origin/main en owner/name".
QString destination(const RepoStatus &repo);

struct Question {
    QString title;
    QString message;
};
// What is asked before a push.
Question pushQuestion(const RepoStatus &repo);

// Which actions the detail allows while `running` (an action in flight) or not.
bool canPush(const RepoStatus &repo, bool running);
bool canPull(const RepoStatus &repo, bool running);

// One line of the detail's facts.
struct Fact {
    QString label;
    QString value;
    bool alert = false;
    bool operator==(const Fact &) const = default;
};
QList<Fact> facts(const RepoStatus &repo);

// The links under the detail, each with the address it opens.
struct Link {
    QString title;
    QUrl url;
    QString help;
    bool operator==(const Link &) const = default;
};
// Empty when the repository has no page on the code-hosting site.
QList<Link> links(const RepoStatus &repo);

// The note shown while there are uncommitted changes.
inline const QString changesNote = QStringLiteral("Subir solo envía commits. Lo que no tenga commit se queda aquí.");

} // namespace RepoText

} // namespace corvane
