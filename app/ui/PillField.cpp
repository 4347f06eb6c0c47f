#include "ui/PillField.h"

#include "ui/AccentState.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QPainter>

namespace corvane {

namespace {
// Around the text, on top of the 2 px QLineEdit keeps of its own on each side.
constexpr int sidePadding = Space::mdPlus;
constexpr int topPadding = Space::md + Space::nudge;
} // namespace

PillField::PillField(QWidget *parent) : WellField(parent)
{
    setFont(Painting::font(TextSize::body));
    setTextMargins(sidePadding, topPadding, sidePadding, topPadding);
}

QSize PillField::sizeHint() const
{
    return QSize(QLineEdit::sizeHint().width(), fontMetrics().height() + 2 * topPadding);
}

void PillField::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Painting::rounded(rect(), Radius::lg), BUI::soft.resolve(this));
        // On a card tinted a few steps off the dark sheet the soft grey alone would melt: an edge
        // keeps the field's shape there, as dark fields have.
        if (isDark(this))
            Painting::strokeInside(painter, rect(), Radius::lg, BUI::lineStrong.resolve(true), 1);
    }
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_tracking.paint([&] {
        if (hasFocus())
            Painting::strokeInside(painter, rect(), Radius::lg, tones(AccentState::shared().accent()).c500, 2);
    });
}

} // namespace corvane
