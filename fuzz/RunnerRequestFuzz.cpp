// Request bodies reach the runner from any client: a body is a JSON object or a 400, every
// typed read of any key gives a value or a 400, and a routine either validates and gets
// planned or is refused; no body crashes or stalls the runner.
#include "runner/Json.h"
#include "runner/Scheduler.h"

#include <QDateTime>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {

using namespace corvane::runner;

template <class Read>
void attempt(Read read)
{
    try {
        read();
    } catch (const ApiError &) {
    }
}

void readEveryWay(const QJsonObject &object, const QString &key)
{
    attempt([&] { (void)requireString(object, key); });
    attempt([&] { (void)requireBool(object, key); });
    attempt([&] { (void)requireNumber(object, key); });
    attempt([&] { (void)optionalInteger(object, key); });
    attempt([&] { (void)optionalArray(object, key); });
    attempt([&] {
        // Routines nest their schedule; nested objects go through the same reads.
        const QJsonObject inner = requireObject(object, key);
        for (const QString &innerKey : inner.keys())
            readEveryWay(inner, innerKey);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Scheduler scheduler([] { return QDateTime::fromSecsSinceEpoch(1'800'000'000); }, 60'000);
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    QJsonObject object;
    try {
        object = parseObject(body);
    } catch (const ApiError &) {
        return 0;
    }
    for (const QString &key : object.keys())
        readEveryWay(object, key);
    attempt([&] { scheduler.remove(scheduler.create(object)); });
    return 0;
}
