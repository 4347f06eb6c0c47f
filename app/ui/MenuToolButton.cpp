#include "ui/MenuToolButton.h"

#include "ui/Icons.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace corvane {

namespace {
constexpr int chevronSize = 9;
constexpr int chevronEdge = 6; // from the chevron to the button's right edge
constexpr int chevronRoom = chevronSize + chevronEdge + 4; // with a little air after the label
} // namespace

MenuToolButton::MenuToolButton(QWidget *parent) : QToolButton(parent)
{
    setPopupMode(QToolButton::InstantPopup);
}

QSize MenuToolButton::sizeHint() const
{
    // The style's own hint leaves a wide margin after the text, where its arrow would go; the
    // chevron follows the text closely instead.
    QStyleOptionToolButton option;
    initStyleOption(&option);
    int width = option.iconSize.width();
    if (!option.text.isEmpty() && option.toolButtonStyle != Qt::ToolButtonIconOnly)
        width += 4 + fontMetrics().size(Qt::TextShowMnemonic, option.text).width();
    const QSize label = style()->sizeFromContents(QStyle::CT_ToolButton, &option, QSize(width, 0), this);
    return {label.width() + chevronRoom, QToolButton::sizeHint().height()};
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
