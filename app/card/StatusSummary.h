#pragma once

#include "link/Agent.h"
#include "ui/StatusLook.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane {

// What a zoomed-out card says about its agent, as texts and tones; `NodeSummary` draws it.
namespace StatusSummary {

struct Pill {
    // Its tone, mark and label, as every status pill shows them.
    StatusLook look;
    // "· 2 min" after a finished turn; empty otherwise.
    QString turn;
};
// Ready, seen and with something said, as every pill reads it; but an agent held at its usage
// limit has stopped mid-work, and that is nothing to review.
bool reviewed(const Agent &agent, bool freshFlag);
// `freshFlag` is whether the card holds a result not yet seen; `turnTook` is how long the last
// turn took, in seconds, when known. The label is the agent's state ("Espera el límite" while
// held at its limit) unless the result was reviewed.
Pill pill(const Agent &agent, bool freshFlag, std::optional<double> turnTook);

struct Message {
    enum class Kind { none, question, step, thinking, folder, cause, said };
    Kind kind = Kind::none;
    QString text;
    int lines = 1;
};
// What the agent asks, does, where it works, why it failed or what it last said.
Message message(const Agent &agent, const QString &homePath);
// One line for a failed turn: the sentence for a known cause in the runner's detail (else in
// what the agent last said), else what the agent said, else that the turn was cut.
QString cause(const Agent &agent);

struct Fact {
    enum class Kind { artifact, pullRequest, project, context, model };
    enum class Tint { none, amber, danger };
    Kind kind;
    QString text;
    Tint tint = Tint::none;
    bool operator==(const Fact &) const = default;
};
// The foot row's facts. `compact` when the card shows far buttons; `zones` when the board's
// layout already groups cards by project; `projectName` and `cliName` as the board knows them.
QList<Fact> foot(const Agent &agent, const std::optional<QString> &projectName, bool zones, bool compact,
                 const QString &cliName);

// The widths the foot's texts get when `room` is what the row leaves them: each keeps its own
// while all fit; else, as a row of one-line texts shares its width, the shortest keep theirs
// and the longer are cut to an equal share of what is left.
QList<double> footTextWidths(const QList<double> &natural, double room);

} // namespace StatusSummary

} // namespace corvane
