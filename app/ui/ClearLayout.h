#pragma once

class QLayout;

namespace corvane {

// Empties a layout that is about to be filled afresh. The widgets go at the next turn,
// since the button whose click asked for the change may be among them.
void clearLayout(QLayout *layout);

} // namespace corvane
