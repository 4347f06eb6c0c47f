#pragma once

#include <QObject>
#include <QVariantAnimation>

namespace corvane {

// The appear and leave of a card's selection ring. The card paints the ring
// with `opacity()` and `lineWidth()` while it is not hidden, and repaints on
// `changed`. Showing while it fades out cancels the fade.
class SelectionRing : public QObject {
    Q_OBJECT
public:
    enum class State { hidden, visible, leaving };

    explicit SelectionRing(QObject *parent = nullptr);

    // Called on every refresh of the card with the wanted state; acts only on a change.
    void show(bool on);

    State state() const { return m_state; }
    bool isHidden() const { return m_state == State::hidden; }
    bool animating() const;
    qreal opacity() const { return m_opacity; }
    qreal lineWidth() const { return m_lineWidth; }

signals:
    void changed();

private:
    void leave();

    State m_state = State::hidden;
    qreal m_opacity = 1;
    qreal m_lineWidth = 2;
    QVariantAnimation m_appear;
    QVariantAnimation m_leave;
};

} // namespace corvane
