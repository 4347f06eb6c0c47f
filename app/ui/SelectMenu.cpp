/*
 * A button that shows the chosen option's label and opens a menu of all options. The choice is
 * kept as a value; label, tick and size are each derived from it by finding the first option that
 * matches. A pick in the menu goes through setSelection(), as a call from code does, but only the
 * pick emits activated().
 */
#include "ui/SelectMenu.h"

#include "ui/FocusMark.h"
#include "ui/HandCursor.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/MenuSections.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QActionGroup>
#include <QFontMetricsF>
#include <QtMath>

#include <QMenu>
#include <QPainter>
#include <algorithm>

namespace corvane {

namespace {
constexpr qreal leading = Space::lg;
constexpr qreal trailing = Space::mdPlus;
constexpr qreal chevronSpacing = Space::sm;
constexpr qreal updownChevronSize = 10;
} // namespace

SelectMenu::SelectMenu(std::vector<Option> options, QWidget *parent)
    : QPushButton(parent), m_options(std::move(options)), m_group(new QActionGroup(this))
{
    setFont(Painting::font(TextSize::body, QFont::Medium));
    setFocusPolicy(Qt::StrongFocus);
    FocusMark::setShape(this, {Radius::control, {}});
    // In a row short of room the menu narrows and its label ends in "…".
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // A picker: in a sheet, Return belongs to the sheet's default button; Space opens the menu.
    setAutoDefault(false);
    HandCursor::install(this);
    auto *menu = new QMenu(this);
    m_group->setExclusive(true);
    // Section titles stay out of the group, so an action's index in the group equals its option's
    // index; markCurrent() depends on this.
    for (std::size_t i = 0; i < m_options.size(); ++i) {
        if (m_options[i].section)
            addMenuSection(menu, *m_options[i].section);
        QAction *action = menu->addAction(Labels::menuText(m_options[i].label));
        action->setCheckable(true);
        m_group->addAction(action);
        // The selection changes before the signal goes out, so a slot that asks for currentLabel()
        // gets the new one.
        connect(action, &QAction::triggered, this, [this, i] {
            setSelection(m_options[i].value);
            emit activated(m_options[i].value);
        });
    }
    setMenu(menu);
}

void SelectMenu::setSelection(const QVariant &value)
{
    m_selection = value;
    markCurrent();
    // The size hint depends on the label, so the layout has to ask again.
    updateGeometry();
    update();
}

QString SelectMenu::currentLabel() const
{
    const int index = firstMatching(m_options, m_selection);
    return index < 0 ? QString() : m_options[index].label;
}

void SelectMenu::markCurrent()
{
    const auto actions = m_group->actions();
    const int current = firstMatching(m_options, m_selection);
    // A value that matches no option clears the tick, and the label is then empty.
    if (current >= 0)
        actions[current]->setChecked(true);
    else if (m_group->checkedAction())
        m_group->checkedAction()->setChecked(false);
}

QSize SelectMenu::sizeFor(const QString &label) const
{
    // The same parts that paintEvent() lays out from left to right; without a label its gap to the
    // chevron goes too.
    qreal width = leading + updownChevronSize + trailing;
    if (!label.isEmpty())
        width += QFontMetricsF(font()).horizontalAdvance(label) + chevronSpacing;
    return QSize(qCeil(width), ControlHeight::regular);
}

QSize SelectMenu::sizeHint() const
{
    return sizeFor(currentLabel());
}

QSize SelectMenu::minimumSizeHint() const
{
    // The first 9 characters and "…" stay, enough to tell the choice apart.
    return sizeFor(Labels::leading(currentLabel(), 10));
}

void SelectMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_tracking.paint([&] {
        const bool dark = isDark(this);
        painter.setOpacity(Painting::enabledOpacity(this));
        // The bottom pixel row is left free for the shadow, which is the same shape moved down by
        // 1.
        const QRectF bounds = QRectF(rect()).adjusted(0, 0, 0, -1);
        painter.fillPath(Painting::rounded(bounds.translated(0, 1), Radius::control), QColor::fromRgbF(0, 0, 0, 0.05));
        painter.fillPath(Painting::rounded(bounds, Radius::control), BUI::raised.resolve(dark));
        Painting::strokeInside(painter, bounds, Radius::control, BUI::lineStrong.resolve(dark), 1);

        qreal x = leading;
        const QString label = currentLabel();
        if (!label.isEmpty()) {
            painter.setPen(palette().color(QPalette::WindowText));
            painter.setFont(font());
            // Takes from the width what sizeFor() adds around the label, so at the hinted size the
            // text fits and in a narrower button it is shortened.
            const QString shown = Painting::oneLine(label, font(),
                                                    width() - x - chevronSpacing - updownChevronSize - trailing);
            const qreal textWidth = fontMetrics().horizontalAdvance(shown);
            // The extra pixel covers the advance being rounded to a whole number, which could
            // otherwise clip the last letter.
            painter.drawText(QRectF(x, 0, textWidth + 1, bounds.height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
            x += textWidth + chevronSpacing;
        }
        const QPixmap chevron = Icons::pixmap(QStringLiteral("chevron.up.chevron.down"), updownChevronSize,
                                              BUI::text2.resolve(dark), devicePixelRatioF());
        // The chevron follows the text rather than the right edge; with no label it sits at the
        // leading inset.
        painter.drawPixmap(QPointF(x, (bounds.height() - updownChevronSize) / 2), chevron);
    });
}

} // namespace corvane
