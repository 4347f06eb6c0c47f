/*
 * Builds a flat text button whose colour comes from the palette through its style sheet.
 */
#include "ui/QuietButton.h"

#include "ui/HandCursor.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QPushButton>

namespace corvane {

QPushButton *quietButton(const QString &text, QFont::Weight weight)
{
    // Created without a parent: the caller must give it one or delete it.
    auto *button = new QPushButton(text);
    button->setFlat(true);
    button->setFont(Painting::font(TextSize::small, weight));
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: none; padding: 0; color: palette(placeholder-text); }"));
    HandCursor::install(button);
    return button;
}

} // namespace corvane
