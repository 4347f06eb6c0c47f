#pragma once

#include <QWidget>

class QPainter;

namespace corvane {

namespace platform {
class Defaults;
}

// A painted sample of a card's conversation face: a header, the user's order,
// the steps, the agent's answer and the send hint, drawn with the stored
// detail, density, text size and send key. It repaints (and takes its new
// height) whenever one of them is written. A picture only: it holds no agent
// and takes no clicks.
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

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Lays the card out at `width`, painting it when `painter` is given; gives its height.
    qreal draw(QPainter *painter, qreal width) const;

    platform::Defaults &m_defaults;
};

} // namespace corvane
