#include "ui/WindowPlacement.h"

#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace corvane {

namespace {

// Where a sheet asked to be centred, when not over its whole window.
constexpr const char *sheetArea = "corvaneSheetArea";

// `outer` moved into `area`; past the right or bottom edge first, so one larger than the area
// keeps its top left inside it.
QRect keptInside(QRect outer, const QRect &area)
{
    outer.moveRight(std::min(outer.right(), area.right()));
    outer.moveBottom(std::min(outer.bottom(), area.bottom()));
    outer.moveLeft(std::max(outer.left(), area.left()));
    outer.moveTop(std::max(outer.top(), area.top()));
    return outer;
}

// The room the desktop's decorations take around `window`; none before it is on the screen.
QMargins frameOf(const QWidget *window)
{
    const QRect outer = window->frameGeometry(), inner = window->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// The size `window` shows at: the one it was given, else the one its content asks for, as
// showing it would make it. Its layouts settle first, from the inside out, each on what its
// content asks for now: one that follows its content's size would otherwise change the window's
// size only once it is on the screen.
QSize showingSize(QWidget *window)
{
    // Found parents first: backwards, every layout comes before those around it.
    const QList<QLayout *> layouts = window->findChildren<QLayout *>();
    for (auto layout = layouts.rbegin(); layout != layouts.rend(); ++layout)
        (*layout)->activate();
    if (!window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    return window->size().expandedTo(window->minimumSize());
}

// The window a sheet belongs to in the end: the one under its sheets and theirs.
const QWidget *underSheets(const QWidget *window)
{
    while (qobject_cast<const QDialog *>(window) && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

} // namespace

QRect placeWindow(QSize wanted, const QRect &available, const QMargins &frame, const std::optional<QRect> &over)
{
    const QSize room = available.size().shrunkBy(frame);
    const QSize size = wanted.boundedTo(room).expandedTo(QSize(1, 1));
    QRect outer(QPoint(), size.grownBy(frame));
    outer.moveCenter(over ? over->center() : available.center());
    return keptInside(outer, available).marginsRemoved(frame);
}

void placeNewWindow(QWidget *window, const QWidget *over)
{
    QScreen *screen = over ? over->screen() : QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize size = showingSize(window);
    const QMargins frame = over ? frameOf(over) : QMargins();
    const std::optional<QRect> front = over ? std::optional(over->frameGeometry()) : std::nullopt;
    window->setGeometry(placeWindow(size, screen->availableGeometry(), frame, front));
}

QRect placeSheet(QSize size, const QMargins &frame, const QRect &over, const QRect &window, const QRect &available)
{
    QRect outer(QPoint(), size.grownBy(frame));
    outer.moveCenter(over.center());
    return keptInside(keptInside(outer, window), available).marginsRemoved(frame);
}

void centreSheetOver(QWidget *sheet, const QRect &area)
{
    sheet->setProperty(sheetArea, area);
}

void keepSheetInside(QWidget *sheet)
{
    const QWidget *owner = sheet->parentWidget() ? sheet->parentWidget()->window() : nullptr;
    const QScreen *screen = owner ? owner->screen() : nullptr;
    if (!screen)
        return;
    const QRect outer = sheet->frameGeometry();
    const QRect kept = keptInside(keptInside(outer, underSheets(owner)->frameGeometry()), screen->availableGeometry());
    if (kept != outer)
        sheet->move(kept.topLeft());
}

void placeSheet(QWidget *sheet)
{
    const QWidget *owner = sheet->parentWidget() ? sheet->parentWidget()->window() : nullptr;
    QScreen *screen = owner ? owner->screen() : nullptr;
    if (!screen)
        return;
    const QSize size = showingSize(sheet);
    const QVariant area = sheet->property(sheetArea);
    // Its decorations are not known before it shows: a desktop gives it those of its window. A
    // sheet over a smaller sheet (a sign-in over the one that asked for it) stays inside the
    // window under both.
    sheet->setGeometry(placeSheet(size, frameOf(owner), area.isValid() ? area.toRect() : owner->frameGeometry(),
                                  underSheets(owner)->frameGeometry(), screen->availableGeometry()));
}

} // namespace corvane
