#pragma once

#include "card/CardLook.h"

#include <QColor>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class QPainter;

namespace corvane {

// The glow around one card. It lives beside the card in the board, under every card, a little
// larger than the card, and lets every click through, so the light may reach over the neighbours
// without taking their clicks.
class CardHalo : public QWidget {
    Q_OBJECT

public:
    // How far the light reaches outside the card, in card points.
    static constexpr double kReach = 80;

    explicit CardHalo(QWidget *card);

    // The glow's values, animated from what is shown when `animated` (brighter in 0.24 s,
    // dimmer in 0.18 s); the first glow is set at once.
    void light(const QColor &color, const CardLight &light, bool animated);
    // A brief flare of the glow when a result arrives.
    void flash();
    // Follows the card's place, size and zoom.
    void follow(const QRect &cardGeometry, double zoom);

    QColor glowColor() const { return m_color; }
    double glowOpacity() const { return m_opacity; }
    double glowRadius() const { return m_radius; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Repaints the part of the glow that no card covers.
    void repaintShown();
    // The glow around `shape`, in widget pixels.
    void paintGlow(QPainter &painter, const QRect &shape, double blur, double opacity) const;

    QPointer<QWidget> m_card;
    double m_zoom = 1;
    bool m_lit = false;
    QColor m_color = Qt::black;
    double m_offset = 8;
    double m_opacity = 0;
    double m_radius = 0;
    // Interpolation of a glow change.
    QColor m_fromColor;
    double m_fromOffset = 0, m_fromOpacity = 0, m_fromRadius = 0;
    QColor m_toColor;
    double m_toOffset = 0, m_toOpacity = 0, m_toRadius = 0;
    QVariantAnimation m_change;
    QVariantAnimation m_flash;
    double m_flare = 0;
};

} // namespace corvane
