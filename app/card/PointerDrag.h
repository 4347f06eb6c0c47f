#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>

#include <functional>
#include <utility>

class QWindow;

namespace corvane {

// One press of the left button followed to its end, wherever the pointer goes: the card's header
// and resize grips, and the board under the cards, take their drags through it. After the press,
// the pointer's moves anywhere in the application (over the toolbar, the sidebar, a sheet,
// outside the window, after the pressed widget was hidden) count, once they have gone
// `kThreshold` from the press, as a drag by the whole movement since the press, in screen points
// and downward positive. The gesture ends exactly once, whatever ends it: let go (`onRelease`
// after a drag) when the button comes up anywhere, or when the window loses the pointer without
// a release (another window takes the focus, a sheet opens over it, a move comes with the button
// up, the button goes down again); taken back (`onCancel` after a drag, which takes the key) on Escape. A press that
// never went that far and is let go is a click.
class PointerDrag : public QObject {
    Q_OBJECT
public:
    // Movements shorter than this are a click, not a drag.
    static constexpr qreal kThreshold = 4;

    explicit PointerDrag(QObject *parent = nullptr);

    std::function<void(QSizeF)> onDrag;
    std::function<void()> onRelease;
    std::function<void()> onCancel;

    // The left button went down at `global`, in `window`. A gesture still under way had lost
    // its release: it ends as let go.
    void press(QPointF global, QWindow *window);

    // A drag is under way: the button is still down and the pointer went far enough.
    bool dragging() const { return m_following && m_dragged; }
    // Whether the last gesture ended as a click: let go without a drag. Taken once.
    bool takeClick() { return std::exchange(m_click, false); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Ending {
        letGo, // the button came up
        lost, // the window lost the pointer without seeing the button come up
        takenBack, // Escape
    };

    void moved(QPointF global);
    void end(Ending ending);

    QPointF m_start;
    QPointF m_last;
    QPointer<QWindow> m_window;
    QMetaObject::Connection m_focus;
    bool m_following = false;
    bool m_dragged = false;
    bool m_click = false;
};

} // namespace corvane
