#include "ui/Labels.h"

#include "ui/Painting.h"

#include <QLabel>
#include <QTextBoundaryFinder>
#include <QTextDocument>

#include <algorithm>

namespace corvane::Labels {

QLabel *plain(const QString &text, qreal pointSize, QFont::Weight weight, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Painting::font(pointSize, weight));
    tint(label, color);
    return label;
}

QString plainTip(const QString &text, Qt::WhiteSpaceMode wrapping)
{
    return text.isEmpty() ? text : Qt::convertFromPlainText(text, wrapping);
}

QString menuText(const QString &text)
{
    return QString(text).replace(u'&', QStringLiteral("&&"));
}

QString leading(const QString &text, int most)
{
    QList<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() > 0)
        ends << finder.position();
    if (ends.size() <= most)
        return text;
    QString kept = text.left(ends[std::max(most - 1, 1) - 1]);
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (!kept.isEmpty() && blank(kept.back()))
        kept.chop(1);
    while (!kept.isEmpty() && blank(kept.front()))
        kept.remove(0, 1);
    return kept + u'…';
}

void tint(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace corvane::Labels
