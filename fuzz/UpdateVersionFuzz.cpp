// Version strings come from the update feed before anything in it is trusted: any three of
// them compare without a crash, and the order is an order (each equals itself, swapping two
// swaps the answer, and it is transitive), so that no feed makes "newer" go round in a circle.
#include "updates/Version.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

int sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\n');
    const QString a = QString::fromUtf8(parts.value(0));
    const QString b = QString::fromUtf8(parts.value(1));
    const QString c = QString::fromUtf8(parts.value(2));
    const int ab = sign(corvane::compareVersions(a, b));
    const int bc = sign(corvane::compareVersions(b, c));
    const int ac = sign(corvane::compareVersions(a, c));
    if (corvane::compareVersions(a, a) != 0 || ab != -sign(corvane::compareVersions(b, a)))
        std::abort();
    if (ab <= 0 && bc <= 0 && ac > 0)
        std::abort();
    return 0;
}
