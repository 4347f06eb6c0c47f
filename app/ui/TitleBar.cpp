/*
 * Gives bars drawn by the application the desktop's title-bar double-click. One event filter on
 * the application sees each double-click, inBar() decides whether it landed on a bare spot of a
 * marked bar, actionFor() translates the desktop's setting, and act() changes the window. Bars are
 * recognised by a dynamic property, so any widget can be marked without subclassing.
 */
#include "ui/TitleBar.h"

#include "platform/Appearance.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QTextEdit>

namespace corvane {

namespace {
const char *const titleBarProperty = "corvaneTitleBar";

bool isControl(const QWidget *widget)
{
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLineEdit *>(widget)
        || qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QComboBox *>(widget)
        || qobject_cast<const QAbstractSlider *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget);
}

// findChildren searches the whole tree, so a dialog parented to a nested widget counts too. Hidden
// and non-modal dialogs do not block the bar.
bool hasAttachedSheet(const QWidget *window)
{
    const auto dialogs = window->findChildren<QDialog *>();
    return std::any_of(dialogs.begin(), dialogs.end(), [](const QDialog *dialog) {
        return dialog->isVisible() && dialog->windowModality() != Qt::NonModal;
    });
}

} // namespace

TitleBarZoom *TitleBarZoom::instance()
{
    static TitleBarZoom *zoom = nullptr;
    if (!zoom)
        zoom = new TitleBarZoom;
    return zoom;
}

void TitleBarZoom::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // The filter hangs on qApp, so the application object must exist before install() is called.
    qApp->installEventFilter(instance());
}

void TitleBarZoom::markAsTitleBar(QWidget *bar)
{
    bar->setProperty(titleBarProperty, true);
}

TitleBarZoom::Action TitleBarZoom::actionFor(const std::optional<QString> &setting)
{
    if (!setting)
        return Action::zoom;
    if (*setting == u"none" || *setting == u"None")
        return Action::none;
    if (*setting == u"minimize" || *setting == u"Minimize")
        return Action::minimize;
    // Matching is case-sensitive and only this spelling fills; "fill" falls through to zoom.
    if (*setting == u"Fill")
        return Action::fill;
    return Action::zoom;
}

bool TitleBarZoom::inBar(QWidget *hit)
{
    if (!hit)
        return false;
    QWidget *window = hit->window();
    // A window whose minimum and maximum sizes are equal has a fixed size, so there is nothing to
    // zoom.
    const bool resizable = window->minimumSize() != window->maximumSize();
    if (window->isFullScreen() || !resizable || hasAttachedSheet(window))
        return false;
    // Walks from the widget hit up to its window. The control test comes before the bar test, so a
    // label inside a button in the bar is refused, while a label lying directly in the bar counts
    // as bare.
    for (QWidget *view = hit; view; view = view->parentWidget()) {
        if (isControl(view))
            return false;
        if (view->property(titleBarProperty).toBool())
            return true;
        if (view == window)
            break;
    }
    return false;
}

bool TitleBarZoom::eventFilter(QObject *watched, QEvent *event)
{
    // Only double-clicks matter; every other event passes at the cost of one comparison.
    if (event->type() != QEvent::MouseButtonDblClick)
        return false;
    auto *receiver = qobject_cast<QWidget *>(watched);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (!receiver || mouse->button() != Qt::LeftButton)
        return false;
    // Judge the click once, where it landed: an event a control left unaccepted
    // travels on to its parents, and the bar among them must not take it.
    QWidget *window = receiver->window();
    QWidget *hit = window->childAt(window->mapFromGlobal(mouse->globalPosition().toPoint()));
    // childAt gives null where no child covers the point, so the click belongs to the window
    // itself.
    if (!hit)
        hit = window;
    if (receiver != hit || !inBar(hit))
        return false;
    act(hit->window(), actionFor(platform::Appearance::shared().titleBarDoubleClick()));
    // The click is consumed even when the setting asks for no action.
    return true;
}

void TitleBarZoom::act(QWidget *window, Action action)
{
    switch (action) {
    case Action::none: return;
    case Action::minimize: window->showMinimized(); return;
    case Action::fill: fill(window); return;
    case Action::zoom:
        if (window->isMaximized())
            window->showNormal();
        else
            window->showMaximized();
        return;
    }
}

void TitleBarZoom::fill(QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // take() removes the record, so a saved geometry serves one restore at most.
    const std::optional<QRect> before = m_beforeFill.contains(window) ? std::optional<QRect>(m_beforeFill.take(window))
                                                                      : std::nullopt;
    if (before && window->geometry() == available) {
        window->setGeometry(*before);
        return;
    }
    // A window of 800 by 600 is saved here and filled; the next fill finds it at the available
    // area and puts the 800 by 600 back. If it was moved or resized in between, the old record is
    // dropped and the present geometry is saved instead.
    m_beforeFill.insert(window, window->geometry());
    window->setGeometry(available);
}

} // namespace corvane
