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
//   GET  test/state          the state as the runner holds it now
// and the changes a runner makes on its own (a routine runs, an agent's status flips, another
// client renames or removes what the window shows), sent out at once like any other:
//   PATCH  test/items/<list>/<id>  sets the fields of the body on item <id> of the snapshot's
//                                  <list>; a null removes its field (404: no such item)
//   DELETE test/items/<list>/<id>  removes it
//   POST   test/items/<list>       {"prefix", "item"}: appends the item under a new id made of the
//                                  prefix and a number, answered as {"id"}
//   PUT    test/faults             {"faults": [...]}: the routes that fail or answer late from
//                                  now on, as the state file's "faults" (RunnerState)
class StateControl {
public:
    StateControl(FakeRunner &runner, RunnerState &state);

    // The answer to a request under "test/"; none for any other.
    std::optional<FakeReply> answer(const RecordedRequest &request);

    static bool isControl(const QString &path) { return path.startsWith(QLatin1String("test/")); }

private:
    FakeReply frames() const;
    FakeReply dropStreams(int forMs);
    FakeReply changeItem(const QByteArray &method, const QString &list, const QString &id, const QJsonObject &body);

    FakeRunner &m_runner;
    RunnerState &m_state;
    QTimer m_refusal;
};

} // namespace corvane::test
