#pragma once

#include <chrono>
#include <functional>

namespace corvane::test {

// Runs each selected test in a process of its own, forked from this one once it has loaded its
// libraries: a test starts as fresh as in a program started for it alone, without paying for
// the start again. `run` runs the tests that the filter now selects, in the child.
//
// What a test prints is shown only when it fails. A test that outlives `timeLimit` is ended
// with everything it started. Returns 0 when every test passed.
int runEachTestAlone(const std::function<int()> &run, std::chrono::seconds timeLimit);

// Whether more than one test is selected: a single one runs in the program itself, where a
// debugger sees it.
bool selectsSeveralTests();

} // namespace corvane::test
