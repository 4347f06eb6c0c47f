#include "platform/QuitSignals.h"

#include <QDir>

#include <gtest/gtest.h>

#include <fcntl.h>

namespace {

QStringList openDescriptors()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
}

} // namespace

// Every program the application starts, and the agents its runner starts, would otherwise hold
// the signal socket: writing to it quit the application, reading from it stole its signals.
TEST(QuitSignals, ItsDescriptorsStayOutOfStartedPrograms)
{
    const QStringList before = openDescriptors();
    corvane::platform::quitOnSignals();
    int added = 0;
    for (const QString &name : openDescriptors()) {
        if (before.contains(name))
            continue;
        const int descriptor = name.toInt();
        const int flags = ::fcntl(descriptor, F_GETFD);
        if (flags < 0)
            continue; // the listing's own descriptor, closed since
        ++added;
        EXPECT_TRUE(flags & FD_CLOEXEC) << "descriptor " << descriptor << " is inherited";
    }
    EXPECT_GT(added, 0);
}
