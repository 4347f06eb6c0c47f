#pragma once

#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

class QWidget;

namespace corvane::test {

// Finds the texts of a window a user cannot read whole: cut without "…" by their widget, a parent
// or a painter's clip, or at a closed picker's edge; cut to a few letters or to nothing; a label
// or button with a text and no room; a text drawn over another; a menu item whose "&" reads as a
// shortcut's mark; a window title of more than one line. Labels, buttons and the texts the application paints itself
// all reach the painter, so the check reads what a paint of each widget draws, in the rect it
// draws it; the shared text painter (Painting::text) also tells it of texts cut to nothing.
//
//   EXPECT_TRUE(textsWhole(window));     // one window: the main window, a sheet, a popover
//   EXPECT_TRUE(textsWholeOnScreen());   // every window shown
//
// Link the test program with `corvane_text_check`.
//
// Inside a scroll area a text may lie past the edge the area scrolls along; widgets listed in
// `pans` (a board that moves its cards out of view) may hold children past their edges, and
// under what floats over them. Given
// the texts of the data shown (`data`: names, paths, titles), a text cut with "…" must hold one
// of them: the application's own words ("Ocultar las carpetas sin agentes") are never cut.
struct TextCheck {
    QList<const QWidget *> pans;
    QStringList data;

    // One line per fault found in `window` alone, each naming the widget and the text.
    QStringList faults(const QWidget *window) const;
    // The faults of every window shown, each led by its window's name.
    QStringList faultsOnScreen() const;

private:
    // Adds to `found` what is wrong with `whole` cut to `shown` in `widget`, if anything.
    void cutFault(const QWidget *widget, const QString &whole, const QString &shown, QStringList &found) const;
};

// `window` (a window, or a part of one) shows its texts whole; on failure, the message lists each
// fault.
testing::AssertionResult textsWhole(const QWidget *window, const TextCheck &check = {});
// Every window shown (the main window, sheets, popovers, tooltips) shows its texts whole.
testing::AssertionResult textsWholeOnScreen(const TextCheck &check = {});

} // namespace corvane::test
