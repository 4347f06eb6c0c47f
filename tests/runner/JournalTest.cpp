#include "runner/Journal.h"
#include "support/Wait.h"

#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

// Changes that arrive together are synced together: every waiter of one sync hears of it in the
// same turn of the event loop, before anything that turn queued.
TEST(Journal, ChangesArrivingTogetherShareOneSync)
{
    QTemporaryDir folder;
    corvane::runner::Journal journal(folder.filePath(QStringLiteral("state.journal")));
    QString error;
    ASSERT_TRUE(journal.recover(&error));
    QList<int> heard;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(journal.append({{QStringLiteral("n"), i}}));
        journal.sync([&heard, i](bool synced) {
            EXPECT_TRUE(synced);
            heard << i;
            if (i == 0)
                QTimer::singleShot(0, [&heard] { heard << -1; });
        });
    }
    ASSERT_TRUE(corvane::test::waitUntil([&] { return heard.size() == 4; }));
    EXPECT_EQ(heard, (QList<int>{0, 1, 2, -1}));
    EXPECT_EQ(journal.syncedSize(), journal.size());
}
