#pragma once

#include "store/CardFace.h"

#include <QElapsedTimer>
#include <QPixmap>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <limits>

namespace corvane {

// A card's own picture, over all its parts while the camera moves: drawn scaled to the card, it
// stands for the card and its parts, which paint nothing meanwhile. It lets every click through.
//
// Taking a picture renders the whole card, so the picture is kept while the card is live again,
// and the card is watched: a paint of the card or any of its parts means its face may have
// changed since. A kept picture that still matches the card's look stands in again at the next
// move at no cost; a stale one stands in for a moment while it is taken again.
class CardStill : public QWidget {
    Q_OBJECT

public:
    // What a picture shows beyond the card's content: one of another look never stands in.
    struct Look {
        QSizeF frame; // the card's size in document points
        bool far = false;
        bool tiny = false;
        CardFace face = CardFace::terminal;
        bool dark = false;
        bool operator==(const Look &) const = default;
    };

    // A picture drawn beyond this many times its own size gets coarse; one drawn below the
    // inverse costs more to scale down than it saves: neither stands in when a move starts.
    static constexpr double kCoarse = 2.0;
    // While the camera moves, a picture standing in is taken again a few cards a frame, even of
    // another look or blown up further; one blown up beyond this many times is taken at once.
    static constexpr double kBlurred = 4.0;

    // Watches `card` and every part it has or gets, except `live` parts that stay live above
    // the picture.
    CardStill(QWidget *card, QWidget *live);

    // Keeps a new picture of the card in `look`, taken by `grab`; the card's paints while it
    // grabs are its own.
    void take(const Look &look, const std::function<QPixmap()> &grab);
    // Shows the kept picture over the card; hides it again, keeping it.
    void cover();
    void uncover();
    bool covers() const { return !isHidden(); }
    // Forgets the picture (a card out of sight need not hold one).
    void drop();

    // Whether the kept picture may stand in for the card in `look` at `shown` pixels wide.
    bool fits(const Look &look, int shown) const;
    // Whether there is a picture of the card in `look`, at whatever size.
    bool shows(const Look &look) const { return !m_picture.isNull() && look == m_look; }
    // Whether there is a picture at all, of whatever look.
    bool hasPicture() const { return !m_picture.isNull(); }
    // Whether it was taken in `look` at exactly `shown` pixels wide.
    bool matches(const Look &look, int shown) const;
    // Whether the card painted since the picture was taken, or there is none.
    bool stale() const { return m_picture.isNull() || m_stale; }
    // Milliseconds since the picture was taken, and since the card last painted.
    qint64 ageMs() const { return m_taken.isValid() ? m_taken.elapsed() : std::numeric_limits<qint64>::max(); }
    qint64 quietMs() const { return m_painted.isValid() ? m_painted.elapsed() : std::numeric_limits<qint64>::max(); }
    // How many times its own size the picture is drawn at.
    double magnification() const;

signals:
    // The card painted after its picture was taken.
    void staled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void watch(QObject *object);

    QWidget *m_live = nullptr;
    QPixmap m_picture;
    Look m_look;
    QElapsedTimer m_taken;
    QElapsedTimer m_painted;
    bool m_stale = false;
    bool m_taking = false;
};

} // namespace corvane
