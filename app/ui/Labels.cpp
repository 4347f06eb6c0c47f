#include "ui/Labels.h"

#include "ui/Painting.h"

#include <QLabel>
#include <QTextDocument>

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

void tint(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace corvane::Labels
