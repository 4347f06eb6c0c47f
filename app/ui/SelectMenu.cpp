#include "ui/SelectMenu.h"

#include "ui/HandCursor.h"
#include "ui/Icons.h"
#include "ui/MenuSections.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QActionGroup>
#include <QFontMetricsF>
#include <QtMath>

#include <QFocusEvent>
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
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A picker: in a sheet, Return belongs to the sheet's default button; Space opens the menu.
    setAutoDefault(false);
    HandCursor::install(this);
    auto *menu = new QMenu(this);
    m_group->setExclusive(true);
    for (std::size_t i = 0; i < m_options.size(); ++i) {
        if (m_options[i].section)
            addMenuSection(menu, *m_options[i].section);
        QAction *action = menu->addAction(m_options[i].label);
        action->setCheckable(true);
        m_group->addAction(action);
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
    if (current >= 0)
        actions[current]->setChecked(true);
    else if (m_group->checkedAction())
        m_group->checkedAction()->setChecked(false);
}

QSize SelectMenu::sizeHint() const
{
    const QString label = currentLabel();
    qreal width = leading + updownChevronSize + trailing;
    if (!label.isEmpty())
        width += QFontMetricsF(font()).horizontalAdvance(label) + chevronSpacing;
    return QSize(qCeil(width), ControlHeight::regular);
}

QSize SelectMenu::minimumSizeHint() const
{
    // Room for the start of a long option, enough to tell it from the others.
    const QString label = currentLabel();
    const qreal least = std::min(fontMetrics().horizontalAdvance(label), fontMetrics().averageCharWidth() * 12);
    const qreal chrome = leading + updownChevronSize + trailing + (label.isEmpty() ? 0 : chevronSpacing);
    return QSize(qCeil(chrome + least), ControlHeight::regular);
}

void SelectMenu::focusInEvent(QFocusEvent *event)
{
    m_keyboardFocus = Painting::byKeyboard(*event);
    QPushButton::focusInEvent(event);
}

void SelectMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_tracking.paint([&] {
        const bool dark = isDark(this);
        painter.setOpacity(Painting::enabledOpacity(this));
        const QRectF bounds = QRectF(rect()).adjusted(0, 0, 0, -1);
        painter.fillPath(Painting::rounded(bounds.translated(0, 1), Radius::control), QColor::fromRgbF(0, 0, 0, 0.05));
        painter.fillPath(Painting::rounded(bounds, Radius::control), BUI::raised.resolve(dark));
        Painting::strokeInside(painter, bounds, Radius::control, BUI::lineStrong.resolve(dark), 1);

        qreal x = leading;
        const QString label = currentLabel();
        if (!label.isEmpty()) {
            // The hint's width rounds up: at it the option shows whole.
            const qreal room = width() - leading - chevronSpacing - updownChevronSize - trailing + 1;
            x += Painting::text(painter, label, font(), palette().color(QPalette::WindowText), x, bounds.height() / 2,
                                room)
                + chevronSpacing;
        }
        const QPixmap chevron = Icons::pixmap(QStringLiteral("chevron.up.chevron.down"), updownChevronSize,
                                              BUI::text2.resolve(dark), devicePixelRatioF());
        painter.drawPixmap(QPointF(x, (bounds.height() - updownChevronSize) / 2), chevron);
        if (m_keyboardFocus && hasFocus())
            Painting::focusRing(painter, bounds, Radius::control);
    });
}

} // namespace corvane
