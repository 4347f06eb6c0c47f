#pragma once

#include "updates/Release.h"

namespace corvane {

// How the update notice shows a phase: nothing, a plain line, a row that opens the
// release's detail, or the download row with its bar.
struct NoticeLook {
    enum class Shape { none, line, row, download };
    enum class Tint { secondary, accent, ready, danger };

    Shape shape = Shape::none;
    QString symbol; // empty with `busy`
    Tint tint = Tint::secondary;
    QString title;
    QString subtitle;
    bool busy = false; // work whose end is unknown: a turning mark in place of the symbol
    double progress = 0.0; // the download bar, 0 before the total length is known

    friend bool operator==(const NoticeLook &, const NoticeLook &) = default;
};

NoticeLook noticeLook(const UpdatePhase &phase);

// The detail's subtitle and the line about the agents a restart stops (empty for none).
QString readySubtitle(const Release &release);
QString restartStops(int agents);

} // namespace corvane
