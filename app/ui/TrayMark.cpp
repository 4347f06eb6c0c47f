#include "ui/TrayMark.h"

#include "ui/CorvaneMark.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

namespace corvane::TrayMark {

namespace {

// The mark drawn for each size asked, in one ink, under the symbolic icon's name: the name goes
// to panels that look it up in the icon theme, the pixels to those that cannot.
class MarkEngine final : public QIconEngine {
public:
    MarkEngine(bool awake, QColor ink) : m_awake(awake), m_ink(std::move(ink)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(rect.width(), rect.height());
        QRect square(0, 0, side, side);
        square.moveCenter(rect.center());
        painter->drawImage(square, markTrayImage(side, m_awake, m_ink));
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        return QPixmap::fromImage(markTrayImage(std::min(size.width(), size.height()), m_awake, m_ink));
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        // The sizes panels ask for; each drawn at its own size rather than scaled from another.
        return {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}};
    }
    QString iconName() override { return TrayMark::iconName(m_awake); }
    QString key() const override { return QStringLiteral("corvane-tray-mark"); }
    QIconEngine *clone() const override { return new MarkEngine(*this); }

private:
    bool m_awake;
    QColor m_ink;
};

QByteArray number(qreal value)
{
    return QByteArray::number(value, 'g', 6);
}

QByteArray point(const QPainterPath::Element &element)
{
    return number(element.x) + ' ' + number(element.y);
}

// The path as SVG path data.
QByteArray pathData(const QPainterPath &path)
{
    QByteArray data;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        switch (element.type) {
        case QPainterPath::MoveToElement: data += 'M' + point(element); break;
        case QPainterPath::LineToElement: data += 'L' + point(element); break;
        case QPainterPath::CurveToElement:
            data += 'C' + point(element) + ' ' + point(path.elementAt(i + 1)) + ' ' + point(path.elementAt(i + 2));
            i += 2;
            break;
        case QPainterPath::CurveToDataElement: break;
        }
    }
    return data;
}

} // namespace

QString iconName(bool awake)
{
    return awake ? QStringLiteral("corvane-awake-symbolic") : QStringLiteral("corvane-symbolic");
}

QByteArray symbolicSvg(bool awake)
{
    // A square as wide as the template, the mark centred down it.
    const qreal side = awake ? markTrayHeight + 3 : markTrayHeight;
    const QByteArray box = "0 " + number(-(side - markTrayHeight) / 2) + ' ' + number(side) + ' ' + number(side);
    // Plasma recolours what takes its text colour's class; GTK's panels fill every path with theirs.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"" + box
        + "\">\n"
          "<style id=\"current-color-scheme\" type=\"text/css\">.ColorScheme-Text { color: #232629; }</style>\n"
          "<path class=\"ColorScheme-Text\" fill=\"currentColor\" fill-rule=\"evenodd\" d=\""
        + pathData(markTemplatePath(markTrayHeight, awake)) + "\"/>\n</svg>\n";
}

QColor ink(bool darkPanel)
{
    return darkPanel ? QColor(Qt::white) : QColor(Qt::black);
}

QIcon icon(bool awake, bool darkPanel)
{
    return QIcon(new MarkEngine(awake, ink(darkPanel)));
}

} // namespace corvane::TrayMark
