#pragma once

class QWidget;

namespace corvane {

// The pointing hand over a clickable control while it is enabled; the
// ordinary pointer while it is disabled.
namespace HandCursor {
void install(QWidget *control);
}

} // namespace corvane
