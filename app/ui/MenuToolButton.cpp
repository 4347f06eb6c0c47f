#include "ui/MenuToolButton.h"

#include "ui/Icons.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace corvane {

namespace {
constexpr int chevronSize = 9;
constexpr int chevronEdge = 6; // from the chevron to the button's right edge
constexpr int chevronRoom = chevronSize + chevronEdge + 2; // with a little air after the label
} // namespace

MenuToolButton::MenuToolButton(QWidget *parent) : QToolButton(parent)
{
    setPopupMode(QToolButton::InstantPopup);
}

QSize MenuToolButton::sizeHint() const
{
    return QToolButton::sizeHint() + QSize(chevronRoom, 0);
}

QSize MenuToolButton::minimumSizeHint() const
{
    return QToolButton::minimumSizeHint() + QSize(chevronRoom, 0);
}

void MenuToolButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The style draws the button over its whole width and the label beside the chevron's room;
    // the chevron stands for the style's arrow.
    option.features &= ~QStyleOptionToolButton::HasMenu;
    QStyleOptionToolButton ground = option;
    ground.text.clear();
    ground.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, ground);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    option.rect = rect().adjusted(frame, frame, -frame - chevronRoom, -frame);
    painter.drawControl(QStyle::CE_ToolButtonLabel, option);
    const QPixmap chevron = Icons::pixmap(QStringLiteral("chevron.down"), chevronSize,
                                          palette().color(QPalette::ButtonText), devicePixelRatioF());
    const QSizeF size = chevron.deviceIndependentSize();
    painter.drawPixmap(QPointF(width() - chevronEdge - size.width(), (height() - size.height()) / 2), chevron);
}

} // namespace corvane
