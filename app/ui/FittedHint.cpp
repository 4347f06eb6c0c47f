/*
 * Refits a line edit's font whenever its text or size changes, measuring the placeholder against
 * the room left inside the field.
 */
#include "ui/FittedHint.h"

#include "ui/Painting.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>

namespace corvane {

namespace {
// A line edit keeps 2 of room at either side of its text, within its text margins.
constexpr int editSides = 4;
constexpr int smallest = 9;
} // namespace

FittedHint::FittedHint(QLineEdit *field, qreal size) : QObject(field), m_field(field), m_size(size)
{
    field->installEventFilter(this);
    connect(field, &QLineEdit::textChanged, this, &FittedHint::fit);
    fit();
}

void FittedHint::fit()
{
    QFont font = Painting::font(m_size);
    if (m_field->text().isEmpty()) {
        const QMargins margins = m_field->textMargins();
        const int room = m_field->width() - margins.left() - margins.right() - editSides;
        const QString hint = m_field->placeholderText();
        // Starts from the full size on each call, so a widened field grows its hint back. A hint
        // still too wide at 9 stays at 9.
        for (int size = font.pixelSize(); size > smallest && QFontMetrics(font).horizontalAdvance(hint) > room;)
            font.setPixelSize(--size);
    }
    // Skips the font change, and the relayout it brings, when nothing differs.
    if (m_field->font() != font)
        m_field->setFont(font);
}

bool FittedHint::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::Resize)
        fit();
    return QObject::eventFilter(watched, event);
}

} // namespace corvane
