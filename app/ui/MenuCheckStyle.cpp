#include "ui/MenuCheckStyle.h"

#include "ui/Icons.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace corvane {

namespace {

constexpr int kMark = 12;
constexpr int kMargin = 10;

bool markedWithIcon(const QStyleOptionMenuItem &item)
{
    return item.checkType != QStyleOptionMenuItem::NotCheckable && !item.icon.isNull();
}

} // namespace

void MenuCheckStyle::install(QWidget *menu)
{
    auto *style = new MenuCheckStyle(QStyleFactory::create(QApplication::style()->name()));
    style->setParent(menu);
    menu->setStyle(style);
}

void MenuCheckStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (element != CE_MenuItem || !item || !markedWithIcon(*item)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    QStyleOptionMenuItem plain(*item);
    plain.checked = false;
    QProxyStyle::drawControl(element, &plain, painter, widget);
    if (!item->checked)
        return;
    const bool selected = item->state & State_Selected;
    const QColor ink = item->palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const QRect mark(item->rect.right() - kMargin - kMark, item->rect.center().y() - kMark / 2, kMark, kMark);
    painter->drawPixmap(mark,
                        Icons::pixmap(QStringLiteral("checkmark"), kMark, ink, painter->device()->devicePixelRatioF()));
}

QSize MenuCheckStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                       const QWidget *widget) const
{
    QSize measured = QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (type == CT_MenuItem && item && markedWithIcon(*item))
        measured.rwidth() += kMark + kMargin;
    return measured;
}

} // namespace corvane
