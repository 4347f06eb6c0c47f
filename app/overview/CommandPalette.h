#pragma once

#include "link/Observation.h"
#include "overview/PaletteEntries.h"
#include "ui/Arrival.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QScrollArea;

namespace corvane {

class FittedHint;
class PaletteList;
class Store;

// The command palette: one text field over the list of what the text finds, on a floating
// panel over a dimmed backdrop that covers its parent. Typing goes to the field; ↑ and ↓ move
// the highlight (wrapping), Tab and Return complete a mention, Return runs the highlighted
// row, Esc or a click on the backdrop closes. Built afresh each time it opens.
class CommandPalette : public QWidget {
    Q_OBJECT
public:
    explicit CommandPalette(Store &store, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    const QList<PaletteEntry> &entries() const { return m_entries; }
    int picked() const { return m_picked; }
    QWidget *panel() const { return m_panel; }
    // The panel's way in, while it plays: a fade and a growth from 98 % about its top.
    Arrival *entrance() const { return m_entrance; }
    // Once closed, its way out: back as it came in; the palette deletes itself at its end.
    Arrival *departure() const { return m_departure; }

    // Runs the highlighted row: a mention completion or a list opener keeps the palette open,
    // any other row closes it (emptying the field) before it runs.
    void run();
    // Moves the highlight by `delta`, wrapping; false with an empty list.
    bool move(int delta);
    void setPicked(int index);

signals:
    // The palette is done and leaving: its owner lets it go, and may open another at once.
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void refresh();
    void close();
    void place();
    // How far in the palette is, from 0 (out) to 1, as its panel comes and goes.
    qreal presence() const;
    // Paints the backdrop and the shadow anew at each step of the panel's way in or out.
    void follow(Arrival *motion);
    PaletteText text() const;

    Store &m_store;
    QWidget *m_panel;
    QLineEdit *m_field;
    FittedHint *m_hint;
    QWidget *m_divider;
    QScrollArea *m_scroll;
    PaletteList *m_list;
    QList<PaletteEntry> m_entries;
    int m_picked = 0;
    bool m_closing = false;
    QPointer<Arrival> m_entrance;
    QPointer<Arrival> m_departure;
    bool m_entered = false;
    UpdateTracker m_tracker;
};

} // namespace corvane
