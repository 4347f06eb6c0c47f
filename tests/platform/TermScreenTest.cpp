/*
 * Pins down which rows a TermScreen reports as changed, since a row left out would stay stale on
 * display. Each case feeds a setup, clears the damage, feeds the input under test and compares the
 * rows then reported. Resizing is checked apart, with its effect on the range of valid rows.
 */
#include "platform/TermEngine.h"

#include <gtest/gtest.h>

using namespace corvane::platform;

namespace {

struct Fed {
    TermEngine engine;
    Fed(int rows, int cols) : engine(rows, cols) {}
    void feed(QByteArrayView bytes) { engine.feed(bytes.data(), bytes.size()); }
    const TermScreen &screen() const { return engine.screen(); }
    std::vector<int> damaged() const
    {
        std::vector<int> rows;
        for (int r = 0; r < screen().rows(); ++r)
            if (screen().rowDamaged(r))
                rows.push_back(r);
        return rows;
    }
};

} // namespace

TEST(TermScreen, DamageNamesTheRowsThatChanged)
{
    struct Case {
        const char *setup;
        const char *input;
        std::vector<int> rows;
    };
    const std::vector<int> all{0, 1, 2, 3, 4};
    // Escape sequences count rows from 1, the expected lists from 0. In the third case "abc" lands
    // in row 1, the line break and the move down pass through row 2, and "d" lands in row 3: a row
    // merely crossed is not reported.
    const Case cases[] = {
        {"", "", {}},
        {"", "\x1b[3;4Hx", {2}},
        {"", "\x1b[2;1Habc\r\n\x1b[1Bd", {1, 3}},
        {"", "\x1b[4;1H\x1b[K", {3}},                  // erasing an empty row still counts
        {"", "\x1b[2;1H\x1b[J", {1, 2, 3, 4}},
        {"", "\x1b[5;1H\n", all},                      // a scroll moves every row
        {"", "\x1b[2;4r\x1b[4;1H\n", {1, 2, 3}},       // only the region's rows move
        {"", "\x1b[3;1H\x1b[L", {2, 3, 4}},
        {"ab\x1b[5;1Hcd", "\x1b[1;1H\x1b[P", {0}},     // delete character moves cells of one row
        {"", "\x1b[?1049h", all},
        {"\x1b[?1049h", "\x1b[?1049l", all},
        {"", "\x1b" "c", all},
        {"", "\x1b[3;3H\x1b[A\x1b[10C\x1b[H", {}},     // cursor moves alone are not damage
        {"", "\x1b[31m\x1b[0m", {}},
    };
    for (const auto &c : cases) {
        Fed t(5, 20);
        t.feed(c.setup);
        // A new screen starts wholly damaged, and the setup adds to it; without this every case
        // would report all rows.
        t.engine.screen().clearDamage();
        t.feed(c.input);
        EXPECT_EQ(t.damaged(), c.rows) << c.input;
        EXPECT_EQ(t.screen().hasDamage(), !c.rows.empty()) << c.input;
    }
}

TEST(TermScreen, DamageIsWholeAfterResizeAndStaysInRange)
{
    Fed t(5, 20);
    EXPECT_TRUE(t.screen().hasDamage()); // a new screen has never been shown
    t.engine.screen().clearDamage();
    EXPECT_FALSE(t.screen().hasDamage());
    t.engine.resize(8, 10);
    EXPECT_EQ(t.damaged(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_FALSE(t.screen().rowDamaged(8));
    EXPECT_FALSE(t.screen().rowDamaged(-1));
    t.engine.screen().clearDamage();
    t.engine.resize(3, 10);
    // The "x" alone touches one row; the full list shows that output after a resize does not
    // narrow the damage.
    t.feed("x");
    EXPECT_EQ(t.damaged(), (std::vector<int>{0, 1, 2}));
}
