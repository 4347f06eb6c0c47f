#include "ui/MenuCheckStyle.h"

#include "ui/Icons.h"
#include "ui/Theme.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace corvane {

namespace {

constexpr int kMark = 12;
constexpr int kMargin = 10;
// Above the title, between the title's line and the description's, and under the description.
constexpr int kTop = 3;
constexpr int kLineGap = 1;
constexpr int kFoot = 4;
// A section title's rule: its room after the title, and the least of it that still reads as one.
constexpr int kRuleGap = 6;
constexpr int kShortestRule = 16;

bool markedWithIcon(const QStyleOptionMenuItem &item)
{
    return item.checkType != QStyleOptionMenuItem::NotCheckable && !item.icon.isNull();
}

// A row's title (with its keys after a tab) and its description, empty when it has none.
std::pair<QString, QString> lines(const QString &text)
{
    const qsizetype end = text.indexOf(u'\n');
    return end < 0 ? std::pair{text, QString()} : std::pair{text.left(end), text.mid(end + 1)};
}

QFont descriptionFont(const QFont &title)
{
    QFont font = title;
    font.setPointSizeF(title.pointSizeF() * 0.85);
    return font;
}

bool sectionTitle(const QStyleOptionMenuItem &item)
{
    return item.menuItemType == QStyleOptionMenuItem::Separator && !item.text.isEmpty();
}

// Where the style starts a row's text, from the row's left edge: after its frame and margin, the
// check column (at least 21 px, or the widest symbol, or 0.79 of the row's height) and a margin.
int rowTextInset(int maxIconWidth, int rowHeight)
{
    return 4 + std::max({int(rowHeight * 0.79), maxIconWidth, 21}) + 3;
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
    if (element != CE_MenuItem || !item) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    if (sectionTitle(*item)) {
        drawSectionTitle(*item, painter, widget);
        return;
    }
    const auto [title, description] = lines(item->text);
    if (!markedWithIcon(*item) && description.isEmpty()) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The row as the style draws it (its ground, its symbol centred on the whole row), with the
    // title alone, or with no text when a description goes under it.
    QStyleOptionMenuItem row(*item);
    row.checked = false;
    row.text = description.isEmpty() ? title : QString();
    QProxyStyle::drawControl(element, &row, painter, widget);
    if (!description.isEmpty()) {
        // Each line where the style puts a row's text, in the row's upper and lower part.
        const QFont small = descriptionFont(item->font);
        const int lower = QFontMetrics(small).height() + kLineGap + kFoot;
        QStyleOptionMenuItem line(*item);
        line.state &= ~State_Selected;
        line.icon = QIcon();
        line.checkType = QStyleOptionMenuItem::NotCheckable;
        line.checked = false;
        const bool selected = item->state & State_Selected;
        const QColor ink = item->palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            line.palette.setColor(group, QPalette::Text, ink);
        line.text = title;
        line.rect.setTop(item->rect.top() + kTop);
        line.rect.setBottom(item->rect.bottom() - lower);
        QProxyStyle::drawControl(element, &line, painter, widget);

        QColor quiet = selected ? ink : BUI::text2.resolve(isDark(item->palette));
        if (selected)
            quiet.setAlphaF(0.8);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            line.palette.setColor(group, QPalette::Text, quiet);
        line.text = description;
        line.font = small;
        line.rect = item->rect;
        line.rect.setTop(item->rect.bottom() - lower);
        line.rect.setBottom(item->rect.bottom() - kFoot);
        QProxyStyle::drawControl(element, &line, painter, widget);
    }
    if (!markedWithIcon(*item) || !item->checked)
        return;
    const bool selected = item->state & State_Selected;
    const QColor ink = item->palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const QRect mark(item->rect.right() - kMargin - kMark, item->rect.center().y() - kMark / 2, kMark, kMark);
    painter->drawPixmap(mark,
                        Icons::pixmap(QStringLiteral("checkmark"), kMark, ink, painter->device()->devicePixelRatioF()));
}

void MenuCheckStyle::drawSectionTitle(const QStyleOptionMenuItem &item, QPainter *painter, const QWidget *widget) const
{
    const QRect row = item.rect;
    // Rows with a description draw their title line as a plain row: their texts start there too.
    const int inset = rowTextInset(item.maxIconWidth, plainRowHeight(item, widget));
    const QRect text(row.left() + inset, row.top(), std::max(0, row.width() - inset - kMargin), row.height());
    const QString shown = item.fontMetrics.elidedText(item.text, Qt::ElideRight, text.width());
    painter->save();
    painter->setFont(item.font);
    painter->setPen(BUI::text2.resolve(isDark(item.palette)));
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    // The rule runs from after the title to the margin the rows keep on the right.
    const int from = text.left() + item.fontMetrics.horizontalAdvance(shown) + kRuleGap;
    const int to = row.right() - kMargin;
    if (to > from) {
        const qreal y = row.center().y() + 0.5;
        painter->setPen(QPen(BUI::line.resolve(isDark(item.palette)), 1));
        painter->drawLine(QPointF(from, y), QPointF(to, y));
    }
    painter->restore();
}

int MenuCheckStyle::plainRowHeight(const QStyleOptionMenuItem &item, const QWidget *widget) const
{
    QStyleOptionMenuItem plain(item);
    plain.menuItemType = QStyleOptionMenuItem::Normal;
    const QSize text(item.fontMetrics.horizontalAdvance(item.text), item.fontMetrics.height());
    return QProxyStyle::sizeFromContents(CT_MenuItem, &plain, text, widget).height();
}

QSize MenuCheckStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                       const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (type != CT_MenuItem || !item)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    if (sectionTitle(*item)) {
        QSize measured = QProxyStyle::sizeFromContents(type, option, size, widget);
        const int inset = rowTextInset(item->maxIconWidth, plainRowHeight(*item, widget));
        measured.rwidth() = std::max(measured.width(),
                                     inset + item->fontMetrics.horizontalAdvance(item->text) + kRuleGap + kShortestRule
                                         + kMargin);
        measured.rheight() = std::max(measured.height(), item->fontMetrics.height() + 2 * kTop);
        return measured;
    }
    const auto [title, description] = lines(item->text);
    QStyleOptionMenuItem titled(*item);
    titled.text = title;
    QSize measured = QProxyStyle::sizeFromContents(type, &titled, size, widget);
    if (!description.isEmpty()) {
        // `size` is the title's; the description takes the same margins around its own width.
        const QFontMetrics small(descriptionFont(item->font));
        measured.rwidth() = std::max(measured.width(),
                                     measured.width() - size.width() + small.horizontalAdvance(description));
        measured.rheight() += kTop + small.height() + kLineGap + kFoot;
    }
    if (markedWithIcon(*item))
        measured.rwidth() += kMark + kMargin;
    return measured;
}

DescribedMenu::DescribedMenu(QWidget *parent) : QMenu(parent)
{
    MenuCheckStyle::install(this);
}

void DescribedMenu::describe(QAction *row, const QString &description)
{
    // A new status tip tells the menu that the row changed, so it measures it again.
    row->setStatusTip(description);
}

void DescribedMenu::initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const
{
    QMenu::initStyleOption(option, action);
    if (!action->isSeparator() && !action->statusTip().isEmpty())
        option->text += u'\n' + action->statusTip();
}

} // namespace corvane
