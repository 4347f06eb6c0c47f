#include "ui/SheetsInFront.h"

#include "ui/ShowInFront.h"
#include "ui/WindowPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QMoveEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace corvane {

namespace {

// A dialog that blocks the window it is attached to: a sheet or an alert.
bool isSheetOf(const QWidget *widget, const QWidget *window)
{
    const auto *dialog = qobject_cast<const QDialog *>(widget);
    return dialog && dialog->isVisible() && dialog->isModal() && dialog->parentWidget()
        && dialog->parentWidget()->window() == window;
}

} // namespace

void SheetsInFront::install(QObject *owner)
{
    QApplication::instance()->installEventFilter(new SheetsInFront(owner));
}

QList<QWidget *> SheetsInFront::sheetsOf(const QWidget *window)
{
    QList<QWidget *> sheets;
    for (QWidget *candidate : QApplication::topLevelWidgets())
        if (isSheetOf(candidate, window))
            sheets.append(candidate);
    return sheets;
}

void SheetsInFront::bringForward(QWidget *window)
{
    QWidget *last = nullptr;
    for (QWidget *holder = window; holder; holder = last) {
        const QList<QWidget *> sheets = sheetsOf(holder);
        if (sheets.isEmpty())
            break;
        // Two at once (an alert over a window that shows a sheet): the one asked last goes on top.
        QWidget *top = sheets.contains(QApplication::activeModalWidget()) ? QApplication::activeModalWidget()
                                                                          : sheets.last();
        for (QWidget *sheet : sheets) {
            if (sheet != top)
                sheet->raise();
        }
        top->raise();
        last = top;
    }
    if (last && !last->isActiveWindow())
        last->activateWindow();
}

void SheetsInFront::handBack(QWidget *closing)
{
    // The window under it: a sheet's own, else the one last brought to the front.
    QPointer<QWidget> under = qobject_cast<QDialog *>(closing) && closing->parentWidget()
        ? closing->parentWidget()->window()
        : nullptr;
    const quint64 shownBefore = m_shown;
    QTimer::singleShot(0, this, [this, under, shownBefore] {
        if (QApplication::activeWindow())
            return;
        // A window opened as the sheet closed (its folder chooser) is the one the user is shown:
        // it comes in front, as it would have without the sheet. A manager that has not yet
        // given it the keyboard would otherwise see the window under the sheet asking for it.
        if (m_shown != shownBefore && m_lastShown && m_lastShown->isVisible() && !m_lastShown->isMinimized()) {
            m_lastShown->raise();
            m_lastShown->activateWindow();
            return;
        }
        QWidget *next = under ? under.data() : lastShownInFront();
        if (next && next->isVisible() && !next->isMinimized())
            next->activateWindow();
    });
}

bool SheetsInFront::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::WindowActivate && type != QEvent::Hide && type != QEvent::Move
        && type != QEvent::Resize)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !widget->isWindow())
        return false;
    if (type == QEvent::Move || type == QEvent::Resize) {
        if (!widget->isVisible())
            return false;
        // Its sheets go along with a window that moves, and stay inside one that shrinks.
        const QPoint moved = type == QEvent::Move
            ? static_cast<QMoveEvent *>(event)->pos() - static_cast<QMoveEvent *>(event)->oldPos()
            : QPoint();
        for (QWidget *sheet : sheetsOf(widget)) {
            if (!moved.isNull())
                sheet->move(sheet->pos() + moved);
            keepSheetInside(sheet);
            // Once more when the window manager has framed the window at its new size: its frame
            // can lag behind the size the window already has.
            QTimer::singleShot(0, sheet, [sheet] { keepSheetInside(sheet); });
        }
        // A sheet that grows stays inside its window and the screen.
        if (type == QEvent::Resize
            && isSheetOf(widget, widget->parentWidget() ? widget->parentWidget()->window() : nullptr))
            keepSheetInside(widget);
        return false;
    }
    if (type == QEvent::Hide) {
        // Closed with the keyboard, a window hands it to the one under it, as a desktop's window
        // manager does: without one, typing would reach nothing until a click.
        if (!event->spontaneous() && widget->windowHandle() && widget->windowHandle() == QGuiApplication::focusWindow())
            handBack(widget);
        return false;
    }
    if (type == QEvent::Show && !event->spontaneous() && !(widget->windowType() == Qt::Popup)
        && !(widget->windowType() == Qt::ToolTip)) {
        m_lastShown = widget;
        ++m_shown;
    }
    if (event->type() == QEvent::Show && qobject_cast<QDialog *>(widget) && widget->parentWidget()) {
        // Placed now, before it reaches the screen and at the size it shows at, it opens over its
        // window: one that shows without a place of its own goes where the desktop's rule puts
        // it. Shown again, it keeps the place it had.
        if (!widget->testAttribute(Qt::WA_Moved))
            placeSheet(widget);

        // Told now too, the desktop keeps it above its window.
        QWidget *owner = widget->parentWidget()->window();
        owner->winId();
        widget->winId();
        widget->windowHandle()->setTransientParent(owner->windowHandle());
    }
    // Once the window is on the screen or in front.
    QTimer::singleShot(0, widget, [window = QPointer<QWidget>(widget)] {
        if (window && window->isVisible())
            bringForward(window);
    });
    return false;
}

} // namespace corvane
