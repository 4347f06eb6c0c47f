#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <random>

namespace corvane::test {

// One step of a walk through the window: the action taken and the seed of its own choices (which
// card, where the button is let go), so that the step taken again in the same window chooses the
// same.
struct WalkStep {
    QString action;
    quint32 seed = 0;

    bool operator==(const WalkStep &) const = default;
};

// A seeded walk's choice of actions, free of any window: each step is one of the actions that
// are possible at that moment, the heavier ones more often.
class WalkPlan {
public:
    struct Choice {
        QString action;
        int weight = 1;
    };

    explicit WalkPlan(quint32 seed) : m_random(seed) {}

    // The next step among `possible`; none when nothing is possible.
    std::optional<WalkStep> next(const QList<Choice> &possible);

private:
    std::mt19937 m_random;
};

// The shortest part of `steps`, kept in order, that still `fails`: drops ever smaller runs of
// steps for as long as the walk still fails without them (delta debugging), with at most `tries`
// walks. `steps` fails itself.
QList<WalkStep> shortestFailing(const QList<WalkStep> &steps, const std::function<bool(const QList<WalkStep> &)> &fails,
                                int tries);

// A number from the environment variable `name`, else `fallback`: seeds and lengths of walks.
quint32 walkSetting(const char *name, quint32 fallback);

} // namespace corvane::test
