// The runner's state file as a damaged disk, an editor or another program may leave it:
// loading reads what it can, keeps a damaged file aside, applies the journal, and never crashes.
#include "runner/StateStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace corvane::runner;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    static const QByteArray journal = R"({"put":"agents","record":{"id":"b","kind":"cli"}})"
                                      "\n"
                                      R"({"drop":"agents","id":"a"})"
                                      "\n"
                                      R"({"set":"settings","value":{"auto_switch":true}})"
                                      "\n";
    QDir home(folder.path());
    // Files kept aside by the input before.
    for (const QString &name : home.entryList(QDir::Files | QDir::Hidden))
        home.remove(name);
    QFile state(home.filePath(QStringLiteral("state.json")));
    state.open(QIODevice::WriteOnly);
    state.write(reinterpret_cast<const char *>(data), qint64(size));
    state.close();
    QFile journalFile(home.filePath(QStringLiteral("state.journal")));
    journalFile.open(QIODevice::WriteOnly);
    journalFile.write(journal);
    journalFile.close();
    QString error;
    StateStore(folder.path()).load(&error);
    return 0;
}
