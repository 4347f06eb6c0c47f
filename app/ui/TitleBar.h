#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <optional>

class QMouseEvent;
class QWidget;

namespace corvane {

// A double-click on a bare spot of a bar the application draws itself (a
// widget marked with markAsTitleBar) does what the desktop's title-bar
// double-click setting says: zoom (maximise or restore), minimise, fill the
// screen's available area and back, or nothing. Title bars drawn by the window
// manager are the window manager's own.
class TitleBarZoom : public QObject {
    Q_OBJECT
public:
    enum class Action { zoom, minimize, fill, none };

    // Installs the application-wide handler once; later calls do nothing.
    static void install();
    static TitleBarZoom *instance();

    // Marks a widget as a title-bar band of its window.
    static void markAsTitleBar(QWidget *bar);

    // The desktop's setting as an action: "none"/"None" nothing, "minimize"/
    // "Minimize" minimise, "Fill" fill, anything else or nothing: zoom.
    static Action actionFor(const std::optional<QString> &setting);

    // Whether a point of `hit` (the widget under the pointer) lies on a bare
    // spot of a title-bar band of a window that can zoom.
    static bool inBar(QWidget *hit);

    void act(QWidget *window, Action action);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TitleBarZoom() = default;
    void fill(QWidget *window);

    QHash<const QWidget *, QRect> m_beforeFill;
};

} // namespace corvane
