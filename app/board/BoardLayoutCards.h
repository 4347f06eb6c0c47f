#pragma once

#include "store/BoardLayout.h"
#include "ui/OptionCards.h"

class QPainter;

namespace corvane {

// The five board layouts as picture cards, each with a drawn miniature of the
// layout; choosing a card selects its layout at once.
class BoardLayoutCards : public OptionCards {
    Q_OBJECT
public:
    explicit BoardLayoutCards(BoardLayout selection, QWidget *parent = nullptr);

    BoardLayout layout() const { return BoardLayout(selection().toInt()); }

    // The miniature of a layout, designed on a 170 pt wide box: widths and x
    // coordinates follow the box's width, heights and y coordinates do not.
    static void paintPicture(QPainter &painter, const QRectF &box, BoardLayout layout, bool dark);
};

} // namespace corvane
