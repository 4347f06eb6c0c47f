// Any bytes from the runner's list of saved conversations either decode or throw a DecodeError.
#include "link/DecodeError.h"
#include "store/PastSession.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        for (const corvane::PastSession &session : corvane::decodePastSessions(QByteArrayView(data, qsizetype(size)))) {
            (void)session.origin();
            (void)corvane::resumeBody(session, false);
        }
    } catch (const corvane::DecodeError &) {
    }
    return 0;
}
