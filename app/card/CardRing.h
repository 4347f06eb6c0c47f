#pragma once

#include "ui/ClockFrames.h"
#include "ui/SelectionRing.h"

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace corvane {

// The ring 4 points outside one card: selection, a fresh result or a wait. It lives beside the
// card on the board, stacked just over it, so no neighbour covers it; its widget is only the band
// around the card, so it never lies over the card's own terminal, and it lets every click through.
class CardRing : public QWidget {
    Q_OBJECT

public:
    explicit CardRing(QWidget *card);

    // The ring's colour; an invalid colour hides it (after its fade).
    void ring(const QColor &color);
    // The ring at 35 % under a dimming veil, else whole.
    void setRingOpacity(qreal opacity);
    // Follows the card's place, size and zoom.
    void follow(const QRect &cardGeometry, double zoom);
    // Shown while the card is and its ring is not hidden.
    void setCardShown(bool shown);
    // Leaves `area` (board coordinates) clear, as the card does while another card is expanded.
    void keepOut(const QRect &area);
    // Puts it just over its card, whatever lies above the card.
    void stackOverCard();

    bool ringShown() const { return m_ring.state() == SelectionRing::State::visible; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void followRing();
    void updateMask();

    QPointer<QWidget> m_card;
    SelectionRing m_ring;
    QColor m_color;
    qreal m_opacity = 1;
    double m_zoom = 1;
    bool m_cardShown = false;
    QRect m_keptOut;
    ClockFrames m_frames;
};

} // namespace corvane
