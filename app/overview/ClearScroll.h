#pragma once

class QScrollArea;

namespace corvane {

// Lets what lies behind a scroll area show through it: no frame, and neither the viewport
// nor its widget (which QScrollArea::setWidget makes opaque) fills its background. Call it
// once the widget is set.
void clearScroll(QScrollArea *area);

} // namespace corvane
