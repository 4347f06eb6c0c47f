#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace corvane {

// Keeps an input overlay (a widget that draws nothing and only takes the pointer) from lying
// over a sibling that repaints often, such as a live terminal. Qt repaints a widget on its own
// only when no sibling above it overlaps it; otherwise every update of it repaints the window
// from the bottom up, background and neighbours included. So the overlay is masked off the
// live widget, and a twin of it, with the same handlers, takes the part over the live widget
// as that widget's child. The twin follows the overlay's place and whether it is shown.
class OverlaySplit : public QObject {
    Q_OBJECT
public:
    // `twin` becomes a child of `live`; `overlay` and `live` share a parent.
    OverlaySplit(QWidget *overlay, QWidget *live, QWidget *twin);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();

    QPointer<QWidget> m_overlay;
    QPointer<QWidget> m_live;
    QPointer<QWidget> m_twin;
};

} // namespace corvane
