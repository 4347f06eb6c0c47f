/*
 * Checks how ProcessTable takes apart what /proc gives: a stat line, an environment block and the
 * live list of processes. The first two tests run tables of fixed input through the static
 * parsers. The last reads the running system and looks in it for its own pid and its parent's.
 */
#include "runner/ProcessTable.h"

#include <gtest/gtest.h>

#include <unistd.h>

using corvane::runner::ProcessTable;

// A program names itself: its name may hold spaces, parentheses and what looks like the fields
// after it. The fields are read after the last closing parenthesis.
TEST(ProcessTable, StatLinesAreReadWhateverTheProgramCallsItself)
{
    // Counted with the state S as field 3, the parent 100 is field 4, the session 300 field 6 and
    // the start time 123456 field 22.
    const QByteArray tail =
        " S 100 200 300 0 -1 4194560 1 0 0 0 0 0 0 0 20 0 1 0 123456 1000 10 18446744073709551615\n";
    struct Case {
        QByteArray line;
        bool read;
    };
    // Stopping at the first closing parenthesis of the second line would give parent 1 instead of
    // 100.
    for (const Case &c :
         {Case{"42 (sleep)" + tail, true}, Case{"42 (a b) S 1 2 3) x)" + tail, true}, Case{"42 ()" + tail, true},
          Case{"42 (sleep) S 100 200", false}, Case{"x (sleep)" + tail, false}, Case{"42 sleep" + tail, false},
          Case{"", false}, Case{"42 (z) ZZ 100 200 300" + tail, false}}) {
        SCOPED_TRACE(c.line.constData());
        const auto process = ProcessTable::parseStat(c.line);
        ASSERT_EQ(process.has_value(), c.read);
        if (!process)
            continue;
        EXPECT_EQ(process->pid, 42);
        EXPECT_EQ(process->state, 'S');
        EXPECT_EQ(process->parent, 100);
        EXPECT_EQ(process->session, 300);
        EXPECT_EQ(process->started, 123456u);
    }
}

TEST(ProcessTable, ValueIsTheWholeEntryOfThatName)
{
    const QByteArray name = "CORVANE_TERMINAL";
    struct Case {
        QByteArray environment;
        QByteArray value;
    };
    // The sizes are given because a QByteArray made from a bare literal ends at its first NUL; the
    // 20 leaves the only entry without a NUL after it.
    for (const Case &c : {Case{QByteArray("A=1\0CORVANE_TERMINAL=abc\0B=2\0", 30), "abc"},
                          Case{QByteArray("CORVANE_TERMINAL=abc", 20), "abc"},
                          Case{QByteArray("CORVANE_TERMINAL_X=abc\0XCORVANE_TERMINAL=d\0", 43), ""},
                          Case{QByteArray("A=CORVANE_TERMINAL=abc\0", 23), ""}, Case{QByteArray(), ""},
                          Case{QByteArray("\0\0=\0CORVANE_TERMINAL\0", 21), ""}}) {
        SCOPED_TRACE(c.environment.constData());
        EXPECT_EQ(ProcessTable::valueIn(c.environment, name), c.value);
    }
}

// What this process finds of itself and of its parent: never itself, nor where it comes from.
TEST(ProcessTable, LeavesOutThisProcessAndItsAncestors)
{
    const ProcessTable table = ProcessTable::read("HOME");
    ASSERT_FALSE(table.processes().empty());
    for (const ProcessTable::Process &process : table.processes()) {
        EXPECT_NE(process.pid, ::getpid());
        EXPECT_NE(process.pid, ::getppid());
    }
    // Found by its pid, although the table leaves it out.
    EXPECT_EQ(ProcessTable::startOf(::getpid()).has_value(), true);
}
