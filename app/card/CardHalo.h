#pragma once

#include "card/CardLook.h"
#include "ui/ClockFrames.h"

#include <QColor>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <array>
#include <optional>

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
    ~CardHalo() override;

    // The glow's values, animated from what is shown when `animated` (brighter in 0.24 s,
    // dimmer in 0.18 s); the first glow is set at once.
    void light(const QColor &color, const CardLight &light, bool animated);
    // A brief flare of the glow when a result arrives.
    void flash();
    // Follows the card's place, size and zoom.
    void follow(const QRect &cardGeometry, double zoom);

    QColor glowColor() const { return m_shown.color; }
    double glowOpacity() const { return m_shown.opacity; }
    double glowRadius() const { return m_shown.radius; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // One state of the light: colour, downward offset, opacity and blur radius.
    struct Glow {
        QColor color = Qt::black;
        double offset = 8;
        double opacity = 0;
        double radius = 0;

        bool operator==(const Glow &) const = default;
    };

    // A glow drawn at `weight` over the others.
    struct Layer {
        Glow glow;
        double weight = 0;

        bool operator==(const Layer &) const = default;
    };

    // What a paint draws: each glow with the opacity the painter draws it at (whole 256ths), at
    // a zoom and card size. Two frames alike draw the same pixels.
    struct Drawn {
        std::array<Layer, 3> layers;
        double zoom = 0;
        QSize card;

        bool operator==(const Drawn &) const = default;
    };

    // Repaints the part of the glow that no card covers, where its light fell and falls now,
    // unless it would draw what it drew.
    void repaintShown();
    Drawn drawnNow() const;
    // The glows a paint draws now: the one left, the one set and the flare's.
    std::array<Layer, 3> layers() const;
    // Where `glow`'s light falls, in widget pixels.
    QRect litBy(const Glow &glow) const;
    // Where the light of the glows drawn now falls.
    QRect lit() const;
    // `glow`, copied from its kept picture into `region`.
    void paintGlow(QPainter &painter, const Glow &glow, const QRegion &region) const;

    QPointer<QWidget> m_card;
    double m_zoom = 1;
    bool m_lit = false;
    // A change of light cross-fades the glow it leaves into the one it sets, and a flare fades
    // a brighter, wider glow in and out over it: every frame is drawn from the pictures of a few
    // glows, which every card of a colour shares, instead of rasterising a glow per frame.
    Glow m_from, m_to;
    double m_progress = 1;
    // What the light shows now, between the two.
    Glow m_shown;
    QVariantAnimation m_change;
    QVariantAnimation m_flash;
    double m_flare = 0;
    // Where the paints since the last repaint asked for drew light: a dimmer or narrower glow
    // repaints that as well, to clear it.
    QRect m_litPainted;
    // What the last repaint asked for draws.
    std::optional<Drawn> m_drawn;
    ClockFrames m_frames;
};

} // namespace corvane
