#include "sidebar/SidebarPaint.h"

#include "ui/AccentState.h"
#include "ui/Icons.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>

namespace corvane::SidebarPaint {

namespace {

constexpr qreal chipGap = 4;
constexpr qreal chipPad = 2;

QFont chipFont()
{
    return Painting::font(12);
}

qreal partWidth(const RepoText::ChipPart &part)
{
    if (part.kind == RepoText::ChipPart::Kind::branch)
        return 10;
    const QFont font = part.kind == RepoText::ChipPart::Kind::pull ? Painting::font(11, QFont::Medium) : chipFont();
    return QFontMetricsF(font).horizontalAdvance(part.text);
}

} // namespace

QColor primary(const QWidget *widget)
{
    return widget->palette().color(QPalette::WindowText);
}

QColor secondary(const QWidget *widget)
{
    return BUI::text2.resolve(widget);
}

QColor tertiary(const QWidget *widget)
{
    return BUI::text3.resolve(widget);
}

QColor accentInk(const QWidget *widget)
{
    return tones(AccentState::shared().accent()).ink.resolve(widget);
}

QColor statusColor(Status status, const QWidget *widget)
{
    switch (status) {
    case Status::starting:
    case Status::working: return accentInk(widget);
    case Status::needsYou: return Theme::lucero.resolve(widget);
    case Status::ready: return Theme::ready.resolve(widget);
    case Status::error: return Theme::danger.resolve(widget);
    default: return secondary(widget);
    }
}

void rowBackground(QPainter &painter, const QRectF &rect, bool selected, qreal hover, bool keyed)
{
    const QWidget *widget = dynamic_cast<const QWidget *>(painter.device());
    if (selected || hover > 0) {
        QColor fill = widget ? BUI::selected.resolve(widget) : BUI::selected.light;
        if (!selected)
            fill.setAlphaF(fill.alphaF() * 0.55 * std::min<qreal>(hover, 1));
        painter.fillPath(Painting::rounded(rect, Radius::md + 2), fill);
    }
    if (selected && keyed)
        Painting::strokeInside(painter, rect, Radius::md + 2, tones(AccentState::shared().accent()).c500, 2);
}

qreal countWidth(int value)
{
    const QFontMetricsF metrics(Painting::font(11, QFont::DemiBold));
    return std::max<qreal>(20, metrics.horizontalAdvance(QString::number(value)) + 12);
}

QRectF count(QPainter &painter, qreal right, qreal centreY, int value, const QWidget *widget)
{
    const QRectF box(right - countWidth(value), centreY - 9, countWidth(value), 18);
    QColor fill = primary(widget);
    fill.setAlphaF(0.07);
    painter.fillPath(Painting::capsule(box), fill);
    painter.setFont(Painting::font(11, QFont::DemiBold));
    painter.setPen(secondary(widget));
    painter.drawText(box, Qt::AlignCenter, QString::number(value));
    return box;
}

void icon(QPainter &painter, const QString &symbol, qreal size, const QColor &color, const QRectF &box)
{
    const QPixmap pixmap = Icons::pixmap(symbol, size, color, painter.device()->devicePixelRatioF());
    if (pixmap.isNull())
        return;
    const QSizeF shown = pixmap.deviceIndependentSize();
    painter.drawPixmap(QPointF(box.center().x() - shown.width() / 2, box.center().y() - shown.height() / 2), pixmap);
}

void chevron(QPainter &painter, const QRectF &box, bool open, const QColor &color)
{
    painter.save();
    painter.translate(box.center());
    if (open)
        painter.rotate(90);
    painter.translate(-box.center());
    icon(painter, QStringLiteral("chevron.right"), 10, color, box);
    painter.restore();
}

qreal repoChipWidth(const RepoStatus &repo)
{
    const QList<RepoText::ChipPart> parts = RepoText::chip(repo);
    qreal width = 2 * chipPad;
    for (const RepoText::ChipPart &part : parts)
        width += partWidth(part);
    return width + chipGap * std::max<qsizetype>(0, parts.size() - 1);
}

QRectF repoChip(QPainter &painter, const RepoStatus &repo, qreal right, qreal centreY, const QWidget *widget)
{
    const qreal width = repoChipWidth(repo);
    const QRectF box(right - width, centreY - 10, width, 20);
    qreal x = box.left() + chipPad;
    for (const RepoText::ChipPart &part : RepoText::chip(repo)) {
        QColor color = tertiary(widget);
        if (part.tone == RepoText::ChipPart::Tone::accent)
            color = accentInk(widget);
        else if (part.tone == RepoText::ChipPart::Tone::danger)
            color = Theme::danger.resolve(widget);
        const qreal w = partWidth(part);
        if (part.kind == RepoText::ChipPart::Kind::branch) {
            icon(painter, QStringLiteral("arrow.triangle.branch"), 10, color, QRectF(x, box.top(), w, box.height()));
        } else {
            painter.setFont(part.kind == RepoText::ChipPart::Kind::pull ? Painting::font(11, QFont::Medium)
                                                                        : chipFont());
            painter.setPen(color);
            painter.drawText(QRectF(x, box.top(), w + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter, part.text);
        }
        x += w + chipGap;
    }
    return box;
}

} // namespace corvane::SidebarPaint
