// Any bytes from the runner's lists of saved conversations either decode or throw a DecodeError:
// the whole list ({"sessions": […]}) and one agent's ([…]) are tried on every input.
#include "link/DecodeError.h"
#include "sessions/AgentSessions.h"
#include "store/PastSession.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    try {
        for (const corvane::PastSession &session : corvane::decodePastSessions(bytes)) {
            (void)session.origin();
            (void)corvane::resumeBody(session, false);
        }
    } catch (const corvane::DecodeError &) {
    }
    try {
        const QList<corvane::AgentSession> sessions = corvane::AgentSessions::decode(bytes);
        for (const corvane::AgentSession &session : corvane::AgentSessions::shown(sessions, std::nullopt, {}))
            (void)corvane::AgentSessions::ago(session.updatedAt, 1e9);
    } catch (const corvane::DecodeError &) {
    }
    return 0;
}
