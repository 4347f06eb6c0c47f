/*
 * Shows a folder's path as one line of placeholder-coloured text and turns a mouse press into
 * `onPress`. The path is stored already shortened for display, but it is cut to the width only
 * when asked for, so a resize needs no stored layout. Frame and text are worked out in points, and
 * the painter scales them.
 */
#include "card/RestingShell.h"

#include "platform/Paths.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

QFont folderFont()
{
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    return mono;
}

} // namespace

RestingShell::RestingShell(QWidget *parent) : QWidget(parent)
{
    const QString label = tr("Abrir la terminal");
    setToolTip(label);
    setAccessibleName(label);
}

void RestingShell::showFolder(const QString &folder)
{
    const QString shown = platform::Paths::shown(folder);
    // Compares the display forms, since that is what `m_path` holds; an unchanged path costs no
    // repaint.
    if (m_path == shown)
        return;
    m_path = shown;
    setAccessibleDescription(shown);
    update();
}

// 16 points in from both sides, centred and raised by 2.
QRectF RestingShell::folderFrame() const
{
    const QSizeF area = QSizeF(size()) / m_zoom;
    const qreal height = QFontMetricsF(folderFont()).height();
    // With an area of 200 by 40 and a 15-point line, the frame is 168 wide at y 11: 12.5 rounds to
    // 13, less 2. Under 32 points the width stays at 0 instead of going negative.
    return {16, std::round((area.height() - height) / 2) - 2, std::max(0.0, area.width() - 32), height};
}

// Cut in the middle, so both the start and the end of a long path stay.
QString RestingShell::shownFolder() const
{
    return QFontMetricsF(folderFont()).elidedText(m_path, Qt::ElideMiddle, folderFrame().width());
}

void RestingShell::setZoom(qreal zoom)
{
    // The zoom is a divisor in `folderFrame`, so it must stay above zero.
    if (zoom == m_zoom || zoom <= 0)
        return;
    m_zoom = zoom;
    update();
}

void RestingShell::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (onPress)
        onPress();
}

void RestingShell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(m_zoom, m_zoom);
    painter.setFont(folderFont());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(folderFrame(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownFolder());
}

} // namespace corvane
