#include "runner/Terminal.h"

#include <QDir>

#include <gtest/gtest.h>

using corvane::runner::Terminal;

// Destroying a terminal kills its program and waits for it. Right after the fork the child may
// not yet lead a process group of its own, so signalling only the group missed it and the wait
// never ended (the test then runs into its time-out); starting and dropping terminals in a row
// gives that moment many chances.
TEST(Terminal, DroppedTheMomentItStartsNeverWaitsForever)
{
    const Terminal::Launch launch{
        QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 30")}, QDir::tempPath(), {}, {80, 24}};
    for (int i = 0; i < 200; ++i) {
        Terminal terminal;
        QString error;
        ASSERT_TRUE(terminal.start(launch, &error)) << error.toStdString();
    }
}
