#pragma once

#include "ui/PaintTracking.h"

#include <QAbstractButton>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

class QPainter;

namespace corvane {

// The round selection mark of an option card: an accent disc with a white
// centre when on, a 1.5 pt ring when off.
class Radio : public QWidget {
    Q_OBJECT
public:
    explicit Radio(QWidget *parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return m_on; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_on = false;
    PaintTracking m_tracking{this};
};

// A grid of picture cards, one per option, at most three to a row; the card
// whose value equals the selection has a 2 pt accent border and a set radio.
class OptionCards : public QWidget {
    Q_OBJECT
public:
    struct Option {
        QVariant value;
        QString title;
        QString about; // may be empty
    };
    // Draws the preview of one option into its 78 pt high picture area.
    using Picture = std::function<void(QPainter &, const QRectF &, const QVariant &)>;

    OptionCards(std::vector<Option> options, Picture picture, QWidget *parent = nullptr);

    QVariant selection() const { return m_selection; }
    void setSelection(const QVariant &value);

    int columns() const;
    QAbstractButton *card(int index) const;

signals:
    void activated(const QVariant &value);

private:
    std::vector<Option> m_options;
    QVariant m_selection;
    std::vector<QAbstractButton *> m_cards;
};

} // namespace corvane
