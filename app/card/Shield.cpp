/*
 * Turns mouse and drag events into the owner's callbacks. Qt sends a double click as press,
 * release, double click, release, so onPress has already run when onDouble does. The flag set
 * there makes the last release stop here, while other releases are ignored and so go on to the
 * parent widget.
 */
#include "card/Shield.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace corvane {

Shield::Shield(QWidget *parent) : QWidget(parent)
{
    setAccessibleName(QString());
    // It draws nothing, so it is never painted: over a terminal it was, at every line of output.
    setUpdatesEnabled(false);
}

void Shield::mousePressEvent(QMouseEvent *event)
{
    // A new press starts afresh, even if the release that would have cleared the flag never came.
    m_swallowRelease = false;
    if (onPress)
        onPress();
    event->accept();
}

void Shield::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    if (onDouble) {
        m_swallowRelease = true;
        onDouble();
    } else if (onPress) {
        onPress();
    }
}

void Shield::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_swallowRelease) {
        m_swallowRelease = false;
        event->accept();
        return;
    }
    event->ignore();
}

void Shield::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data->hasUrls() && !data->hasFormat(QStringLiteral("image/png"))
        && !data->hasFormat(QStringLiteral("image/tiff")))
        return;
    if (onDragIn)
        onDragIn();
    else if (onPress)
        onPress();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void Shield::dropEvent(QDropEvent *event)
{
    event->ignore();
}

} // namespace corvane
