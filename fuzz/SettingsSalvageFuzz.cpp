// The settings file may hold any bytes after a crash or a person's edit: whatever it holds,
// what is kept of it is its own lines and is kept whole when read again.
#include "platform/SettingsSalvage.h"

#include <QByteArrayList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using corvane::platform::SettingsSalvage;
    const QByteArrayView file(reinterpret_cast<const char *>(data), qsizetype(size));
    const SettingsSalvage salvage = SettingsSalvage::of(file);
    // Each line kept ends in the line feed it had, the last one perhaps in one of its own.
    if (salvage.readable.size() > file.size() + 1)
        std::abort();
    for (const QByteArray &line : salvage.readable.split('\n')) {
        if (!file.contains(line))
            std::abort();
    }
    const SettingsSalvage again = SettingsSalvage::of(salvage.readable);
    if (again.damagedLines != 0 || again.readable != salvage.readable)
        std::abort();
    return 0;
}
