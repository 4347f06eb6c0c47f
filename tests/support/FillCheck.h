#pragma once

#include <gtest/gtest.h>

class QWidget;

namespace corvane::test {

// Finds the shapes of a window a user cannot tell from their ground: a control, chip or card
// whose fill and outline both match what lies around it, at rest or under the pointer. Each
// widget's own paint (without its children) gives its shape, where it covers a good part of the
// widget and leaves its corners clear (a rounded fill, not a background); the window's picture
// around the widget gives the ground it lies on.
//
//   EXPECT_TRUE(fillsStandOut(popover));
//
// Link the test program with `corvane_fill_check`.
testing::AssertionResult fillsStandOut(QWidget *window);

} // namespace corvane::test
