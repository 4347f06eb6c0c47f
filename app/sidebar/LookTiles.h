#pragma once

#include "ui/HoverButton.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <optional>

namespace corvane {

// One choice of the look editor's face rows: a 30 pt rounded tile holding a
// letter or emoji, one of our symbols, or a picture, ringed in the accent when chosen.
class LookTile : public HoverButton {
    Q_OBJECT
public:
    struct Content {
        QString text; // a letter or an emoji
        QString symbol; // else a symbol of our set
        QImage image; // else a picture
        qreal size = 13;
    };
    LookTile(Content content, bool chosen, QWidget *parent = nullptr);

    bool chosen() const { return m_chosen; }
    void setRinged(bool ringed);
    QSize sizeHint() const override { return {30, 30}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Content m_content;
    bool m_chosen;
    bool m_ringed = false;
};

// One colour choice: a 21 pt disc in a 28 pt ring, the ring in the accent when chosen.
class Swatch : public HoverButton {
    Q_OBJECT
public:
    // `symbol` marks the automatic colour.
    Swatch(QColor color, bool chosen, QString symbol, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    bool m_chosen;
    QString m_symbol;
};

} // namespace corvane
