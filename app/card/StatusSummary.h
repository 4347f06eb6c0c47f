#pragma once

#include "link/Agent.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane {

// What a zoomed-out card says about its agent, as texts and tones; `NodeSummary` draws it.
namespace StatusSummary {

// Which colour stands for a status: the accent while busy, green when ready (grey in the
// pill once the result was reviewed), red for errors, gold while it waits for the user.
enum class Tone { accent, ready, secondary, danger, waiting };

// A result the user has not seen; a waiting or failed agent is never fresh.
bool isFresh(const Agent &agent, bool freshFlag);
// Ready, seen, and with something it said.
bool reviewed(const Agent &agent, bool freshFlag);
Tone tone(Status status);
Tone pillTone(const Agent &agent, bool freshFlag);

struct Pill {
    enum class Mark { checkmark, hand, dot };
    Mark mark = Mark::dot;
    // The dot is the fresh dot's colour rather than the status colour.
    bool freshDot = false;
    QString label;
    // "· 2 min" after a finished turn; empty otherwise.
    QString turn;
};
// `turnTook` is how long the last turn took, in seconds, when known.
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

} // namespace StatusSummary

} // namespace corvane
