#pragma once

#include <QVariantAnimation>
#include <QWidget>

class QPainter;

namespace corvane {

namespace platform {
class Defaults;
}

// A painted sample of a card's conversation face: a header, the user's order,
// the steps, the agent's answer and the send hint, drawn with the stored
// detail, density, text size and send key. A change of the detail, the density
// or the text size glides there (height included) over 0.18 s, at once with
// reduced motion; the send hint changes at once. A picture only: it holds no
// agent and takes no clicks.
class CardPreview : public QWidget {
    Q_OBJECT
public:
    explicit CardPreview(platform::Defaults &defaults, QWidget *parent = nullptr);

    // The text sizes and gaps, in points, that follow the text size and the density.
    struct Sizes {
        double order, steps, answer, answerLineSpacing;
        double bodyGap, stepGap, paragraphGap;
    };
    static Sizes sizes(double textSize, bool compact);
    // What the steps show for a detail level, the thinking line when it shows, and the send hint.
    static QStringList shownTexts(const QString &detail, const QString &sendKey);

    // Everything a change moves, as numbers, so the card can pass through the values between:
    // the sizes and gaps, how far the three step lines stand in for the one summary line
    // (1: the lines, 0: the summary) and how far the thinking line shows (1: whole).
    struct Shape {
        Sizes sizes;
        double lines = 1;
        double thinking = 0;
    };
    static Shape shapeFor(double textSize, bool compact, const QString &detail);
    static Shape between(const Shape &from, const Shape &to, double progress);
    // The shape as drawn now.
    const Shape &shape() const { return m_shape; }
    // The glide to the latest settings; tests step it by its current time.
    QVariantAnimation &transition() { return m_transition; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Lays the card out at `width`, painting it when `painter` is given; gives its height.
    qreal draw(QPainter *painter, qreal width) const;

    Shape storedShape() const;
    void reshape();

    platform::Defaults &m_defaults;
    Shape m_shape;
    Shape m_from;
    Shape m_to;
    QVariantAnimation m_transition;
};

} // namespace corvane
