#pragma once

#include "link/Agent.h"
#include "link/Status.h"
#include "ui/Theme.h"

#include <QColor>
#include <QString>

#include <optional>

namespace corvane {

// How an agent's state looks wherever it is shown: its status light, its dots in the sidebar
// and the palette, and the status pills of its card and its overview tile. Kept in one place
// so a status reads the same everywhere; it names tokens, and the places resolve them.
struct StatusLook {
    // Which colour stands for the state: the accent while busy, green when ready, gold while
    // it waits for the user, red after an error, grey otherwise and for a reviewed result.
    enum class Tone { accent, ready, waiting, danger, secondary };
    // A pill's leading mark: a dot, the raised hand while the agent waits for the user, a
    // check once its result was seen.
    enum class Mark { dot, hand, checkmark };

    Tone tone = Tone::secondary;
    Mark mark = Mark::dot;
    // The dot takes the colour of a result the user has not seen, not the tone's.
    bool freshDot = false;
    QString label;

    // A status as its light and its dots show it.
    static StatusLook of(Status status);
    // A status as a pill shows it: `fresh` and `reviewed` as the two rules below decide them.
    static StatusLook of(Status status, bool fresh, bool reviewed);

    // A result the user has not seen (`unseen`); a waiting or failed agent is never fresh.
    static bool isFresh(const Agent &agent, bool unseen);
    // Ready, seen, and with something it said.
    static bool isReviewed(const Agent &agent, bool unseen);

    // The mark's symbol in our icon set; empty for the dot.
    QString symbol() const;
    // The tone's colour token; the accent's is the current accent's ink, read each time so
    // busy marks follow a change of accent.
    AdaptiveColor token() const;
    // The tone resolved for the appearance. A place that draws on its own face with its own
    // grey (a card, a terminal tile) passes that grey as `secondary`.
    QColor color(bool dark, std::optional<QColor> secondary = std::nullopt) const;

    bool operator==(const StatusLook &) const = default;
};

} // namespace corvane
