#pragma once

namespace corvane {

// The main window's pages.
enum class Page { board, inbox, activity, sessions, routines };

} // namespace corvane
