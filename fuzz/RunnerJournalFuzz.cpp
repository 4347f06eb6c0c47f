// The runner's journal as a crash or a damaged disk may leave it: loading replays
// what it can read, keeps a copy of a damaged journal, and never crashes.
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
    static const QByteArray state = R"({"projects":[],"agents":[{"id":"a","kind":"shell"},{"id":"b","kind":"cli"}],)"
                                    R"("routines":[],"accounts":[],"settings":{}})";
    // Copies of damaged journals kept by the inputs before.
    QDir home(folder.path());
    for (const QString &name : home.entryList(QDir::Files | QDir::Hidden))
        home.remove(name);
    QFile stateFile(folder.filePath(QStringLiteral("state.json")));
    stateFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
    stateFile.write(state);
    stateFile.close();
    QFile journal(folder.filePath(QStringLiteral("state.journal")));
    journal.open(QIODevice::WriteOnly | QIODevice::Truncate);
    journal.write(reinterpret_cast<const char *>(data), qint64(size));
    journal.close();
    QString error;
    StateStore(folder.path()).load(&error);
    return 0;
}
