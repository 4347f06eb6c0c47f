#pragma once

#include "card/CardGeometry.h"
#include "link/Endpoint.h"

#include <QWidget>

#include <functional>

class QAbstractButton;

namespace corvane {

class CorvaneTerminal;
class GhostButton;
class TerminalConnection;

// The strip at the bottom of a card that holds a plain shell in the agent's folder: a title bar
// (a terminal icon, the folder, a close button) over a second terminal. The card makes it the
// first time the shell is opened, attaches it to the session the runner opened, and from then
// on only shows and hides it, so the shell lives as long as the card. Its measures are in card
// points: the card places it at them times its zoom, and it paints its title bar and places its
// button and terminal at the same zoom (the terminal keeps its grid, as the card's own does).
class ShellDrawer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTitleHeight = int(CardGeometry::kDrawerTitle);

    // `folder` is shown as given (the card passes it with the home folder as "~").
    explicit ShellDrawer(const QString &folder, QWidget *parent = nullptr);
    ~ShellDrawer() override;

    // Connects the terminal to a session of the runner; a drawer keeps its first connection.
    void attach(const Endpoint &endpoint, const QString &session);
    // Ends the connection for good (the card leaves the board).
    void endSession();

    CorvaneTerminal *terminal() const { return m_terminal; }
    TerminalConnection *connection() const { return m_connection; }
    QString folder() const { return m_folder; }
    // The folder as drawn in the title bar (cut at its start when long) and where, in points.
    QString shownTitle() const;
    QRectF titleFrame() const;
    QAbstractButton *closeButton() const;
    // Sets the geometry and the zoom of one step together, laying out once: the terminal never
    // sees the old size at the new zoom, which would resize the shell for a moment.
    void place(const QRect &geometry, qreal zoom);

    // Called by the close button; the card sets it to its shell toggle.
    std::function<void()> onClose;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeChildren();

    QString m_folder;
    CorvaneTerminal *m_terminal;
    GhostButton *m_close;
    TerminalConnection *m_connection = nullptr;
    qreal m_zoom = 1;
};

} // namespace corvane
