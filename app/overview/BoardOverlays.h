#pragma once

#include "link/Observation.h"
#include "overview/OverlayParts.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace corvane {

class CommandPalette;
class OverviewView;
class PeekPanel;
class Store;

// The main window's overlays over its content: the overview while the Store asks for it on
// the board page, the peek (above the overview) while the Store's peek names an agent of the
// board page, and the command palette on request. The overview and the peek are layers of the board and fill
// `board`, whose page and frame they share; the palette is a child of the window laid over
// `area`. Each is made when it opens and gone when it closes.
class BoardOverlays : public QObject {
    Q_OBJECT
public:
    BoardOverlays(Store &store, OverlayParts parts, QWidget *window, QWidget *area, QWidget *board);

    void showPalette();

    CommandPalette *palette() const;
    OverviewView *overview() const;
    PeekPanel *peek() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    // Lays the palette over the area, or a board layer over the whole board.
    void place(QWidget *overlay) const;
    // The overlay holds the keyboard while it shows, and gives it back when it goes.
    void lendKeyboard(QWidget *overlay) const;

    Store &m_store;
    OverlayParts m_parts;
    QWidget *m_window;
    QWidget *m_area;
    QWidget *m_board;
    QPointer<CommandPalette> m_palette;
    QPointer<OverviewView> m_overview;
    QPointer<PeekPanel> m_peek;
    UpdateTracker m_tracker;
};

} // namespace corvane
