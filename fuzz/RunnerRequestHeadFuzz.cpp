// What a connection sends before a body, read to find the body's limit, and the
// texts inside requests that the runner splits or quotes: any bytes give an answer,
// never a crash, and the answers keep their promises.
#include "runner/CommandLine.h"
#include "runner/Json.h"
#include "runner/RequestLimits.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace corvane::runner;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto head = RequestHead::read(bytes)) {
        if (head->size <= 0 || head->size > bytes.size() || bytes.at(head->size - 1) != '\n')
            std::abort();
        if (bodyLimit(head->method, pathSegments(QUrl::fromEncoded(head->target))).bytes <= 0)
            std::abort();
    }
    const QString text = QString::fromUtf8(bytes);
    QString error;
    const QStringList words = splitCommand(text, &error);
    if (words.isEmpty() == error.isEmpty())
        std::abort();
    if (excerpt(text).size() > 81)
        std::abort();
    return 0;
}
