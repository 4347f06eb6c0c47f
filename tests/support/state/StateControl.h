#pragma once

#include "support/FakeRunner.h"

#include <QTimer>

#include <optional>

namespace corvane::test {

class RunnerState;

// What a test asks of the state runner beside the runner's own routes, under "test/" (no runner
// has them, and the request log leaves them out):
//   GET  test/frames         {agent id: {"x", "y", "w", "h"}}: the frames the runner stores now
//   GET  test/streams        {"events": N, "all": N}: the event channels and every channel open
//   POST test/streams/drop   {"for_ms": N}: closes every channel at once, as a runner whose
//                            network fails, and refuses new ones for N ms (0: none refused)
class StateControl {
public:
    StateControl(FakeRunner &runner, const RunnerState &state);

    // The answer to a request under "test/"; none for any other.
    std::optional<FakeReply> answer(const RecordedRequest &request);

    static bool isControl(const QString &path) { return path.startsWith(QLatin1String("test/")); }

private:
    FakeReply frames() const;
    FakeReply dropStreams(int forMs);

    FakeRunner &m_runner;
    const RunnerState &m_state;
    QTimer m_refusal;
};

} // namespace corvane::test
