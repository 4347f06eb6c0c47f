#pragma once

#include "store/BoardLayout.h"

#include <QDialog>

class QPushButton;

namespace corvane {

class BoardLayoutCards;
class Store;

// Asks once how the projects should be shown on the board, one picture card
// per layout. Only the confirm button (or Return) stores the chosen layout;
// "Ahora no" and Escape leave the setting as it was.
class LayoutGuideSheet : public QDialog {
    Q_OBJECT
public:
    explicit LayoutGuideSheet(Store &store, QWidget *parent = nullptr);

    BoardLayoutCards *cards() const { return m_cards; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *laterButton() const { return m_later; }

    // "Usar " and the layout's name.
    static QString confirmTitle(BoardLayout layout);

private:
    BoardLayoutCards *m_cards = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_later = nullptr;
};

} // namespace corvane
