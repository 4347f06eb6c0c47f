// The sidebar's stored lists come from a preferences file a person may edit by hand:
// any text reads as a list, and writing what was read gives the same list back.
#include "sidebar/StoredList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace corvane;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const QSet<QString> set = StoredList::lines(text);
    const QString canonical = StoredList::joined(set);
    if (StoredList::lines(canonical) != set || StoredList::joined(StoredList::lines(canonical)) != canonical)
        std::abort();

    const QStringList order = StoredList::ordered(text);
    if (StoredList::ordered(StoredList::joinedInOrder(order)) != order)
        std::abort();
    return 0;
}
