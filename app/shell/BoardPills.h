#pragma once

#include "link/Agent.h"
#include "link/Observation.h"
#include "ui/HoverButton.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <utility>

class QHBoxLayout;

namespace corvane {

class Store;

// The button of the board pills: a label (text or symbol) at least 28 pt
// square, on a capsule that shows only under the pointer or while pressed.
class BoardPillButton : public HoverButton {
    Q_OBJECT
public:
    // `symbol` empty: a text button; otherwise icon-only, `text` its accessible name.
    BoardPillButton(const QString &text, const QString &symbol, QWidget *parent = nullptr);

    // Puts a composed label (symbol, text and key cap) in place of the plain one.
    void setLabel(QWidget *label);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QWidget *m_label = nullptr;
};

// The frame every pill shares: a 36 pt row on the floating glass capsule.
class BoardPill : public QWidget {
    Q_OBJECT
public:
    explicit BoardPill(Store &store, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    // The capsule inside the widget, which keeps room around it for its shadow.
    QRectF capsule() const;
    // What the row shows, read from the Store; the row is rebuilt only when it changes.
    virtual QString key() const = 0;
    virtual void fill(QHBoxLayout *row) = 0;
    void start();

    Store &m_store;

private:
    void rebuild();
    QPointer<QWidget> m_row;
    QString m_key;
    UpdateTracker m_tracker;
};

// While a card is zoomed into focus: back to the whole board, and stepping
// through the visible agents with their position.
class FocusPill : public BoardPill {
    Q_OBJECT
public:
    explicit FocusPill(Store &store, QWidget *parent = nullptr);

    // The focused agent's place among the visible ones (from 1) and their
    // number; none unless it is visible and there are at least two.
    static std::optional<std::pair<int, int>> position(const std::optional<QString> &focused,
                                                       const QList<Agent> &visible);
    static QString positionText(std::pair<int, int> position);

protected:
    QString key() const override;
    void fill(QHBoxLayout *row) override;
};

// The board's zoom: out, the percentage (back to actual size) and in.
class ZoomPill : public BoardPill {
    Q_OBJECT
public:
    explicit ZoomPill(Store &store, QWidget *parent = nullptr);

    // "100 %" at zoom 1, rounded to the nearest whole per cent.
    static QString percentText(double zoom);

protected:
    QString key() const override;
    void fill(QHBoxLayout *row) override;
};

// The notice of an agent that began waiting while the user was not looking. Given less width
// than it asks for, it cuts the names with "…".
class WaitingPill : public BoardPill {
    Q_OBJECT
public:
    WaitingPill(Store &store, Agent agent, QWidget *parent = nullptr);

    // The agent's name, and " · " with its project's when the snapshot has it.
    static QString names(const Agent &agent, const QList<Project> &projects);
    // The narrowest it reads at: everything but the names, and a few letters of them.
    int leastWidth() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    QString key() const override;
    void fill(QHBoxLayout *row) override;

private:
    Agent m_agent;
};

// Where the waiting pill stands over the pill row, in pixels of the board: centred, no wider than
// the room the side pills leave it on both sides (`sidePill`: the wider of the two, as laid out),
// so it never covers them; when that room is narrower than `least`, a row higher, as wide as the
// board allows.
struct WaitingPillRoom {
    int width = 0;
    bool lifted = false;
    bool operator==(const WaitingPillRoom &) const = default;
};
WaitingPillRoom waitingPillRoom(int boardWidth, int sidePill, int least);

} // namespace corvane
