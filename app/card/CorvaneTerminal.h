#pragma once

#include "term/TermView.h"

namespace corvane {

// The application's terminal view: every terminal of the application (a card's face, the shell
// drawer, the sign-in sheet) with the same font, colours, palette and keyboard option.
class CorvaneTerminal : public platform::TermView {
    Q_OBJECT

public:
    // The caret and the selection, fixed whatever the appearance.
    static const QColor caretColor;
    static const QColor selectionColor;
    // The font size of a card's terminal when the setting is missing or unusable.
    static constexpr double kDefaultCardFontSize = 13;

    // `frame` only sets the first grid; the view fits its grid again once it is laid out.
    explicit CorvaneTerminal(QSize frame = QSize(640, 400), QWidget *parent = nullptr);

    // Monospaced system font of `size` points, the terminal colours and palette, Alt as Meta.
    // Each call replaces all of them.
    void configure(double size);

    // The font size of the cards' terminals, from the "terminalFontSize" setting.
    static double cardFontSize();
};

} // namespace corvane
