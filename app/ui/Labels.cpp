#include "ui/Labels.h"

#include "ui/Painting.h"

#include <QLabel>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <limits>

namespace corvane::Labels {

namespace {
// The widest a tooltip of running text grows before it takes another line.
constexpr qreal tipWidth = 600;
} // namespace

QLabel *plain(const QString &text, qreal pointSize, QFont::Weight weight, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Painting::font(pointSize, weight));
    tint(label, color);
    return label;
}

QString plainTip(const QString &text)
{
    if (text.isEmpty())
        return text;
    // The tooltip's label squeezes a text it reads as markup to a quarter of eighty characters,
    // splitting "91 %" and paths: a plain text keeps its own width. So the lines are broken here,
    // at a readable width, and only a text that would read as markup goes escaped.
    const QString lines =
        Painting::wrapped(text, QToolTip::font(), tipWidth, std::numeric_limits<int>::max()).join(u'\n');
    if (!Qt::mightBeRichText(lines))
        return lines;
    // As markup the label would squeeze it too: lines held as they are keep their width.
    return QStringLiteral("<p style='white-space:pre'>%1</p>")
        .arg(lines.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")));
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
