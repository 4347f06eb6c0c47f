#pragma once

#include <QLayout>
#include <QList>

namespace corvane {

// A row of chips or pills: the leading ones at the left and the trailing ones at the right, on
// one line while they fit with at least `gap` between the two groups. Where they do not, the
// trailing chips go down a line, still at the right, and a chip that finds no room on a line
// starts the next one. Each chip keeps its own width, so the row never asks for more than its
// widest chip: it takes the width it is given and grows downwards.
class ChipRowLayout : public QLayout {
public:
    ChipRowLayout(QWidget *parent, int gap);
    ~ChipRowLayout() override;

    void addLeading(QWidget *chip);
    void addTrailing(QWidget *chip);

    void addItem(QLayoutItem *item) override; // a leading one
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    struct Chip {
        QLayoutItem *item;
        bool trailing;
    };

    // Lays the shown chips out in `rect`, moving them only when `place`; the height it takes.
    int arrange(const QRect &rect, bool place) const;

    QList<Chip> m_items;
    int m_gap;
};

} // namespace corvane
