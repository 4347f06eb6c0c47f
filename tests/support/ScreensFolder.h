#pragma once

#include <QString>

namespace corvane::test {

// The folder where this test program saves pictures for a person to look at: the program's own
// CORVANE_SCREENS_DIR. Every program linking a fixture that saves pictures compiles this one
// small definition itself, so the fixtures are compiled once for all the programs.
QString screensFolder();

} // namespace corvane::test
