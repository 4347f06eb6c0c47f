#pragma once

#include "link/Observation.h"

#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <optional>

class QWidget;

namespace corvane {

class Store;

// Where the keyboard goes after what the user does, one rule for the whole window, so that no
// view has to remember it:
// - an action that selects a card, shows it in focus or makes one, or comes back from a page to
//   the card in focus, gives the keyboard to that card's terminal or page as soon as the card can
//   take it (its widget made, awake, live);
// - a press on a card's control (header, grip, menu, chip) leaves the keyboard where it was;
// - leaving the focus, or deselecting or losing the card that holds the keyboard, gives it to the
//   board; so does a part of the board that goes out of sight with it, rather than the next
//   control in line;
// - any other control that goes out of sight with the keyboard (a project tab, a notice's button,
//   a sheet's button that hides) hands it on rather than down the line, where no ring that Tab
//   did not ask for shows: over the board, to where the rule had it, else the card in focus,
//   else the board; on another page, to the page; in a sheet or another window, to its first
//   field;
// - a sheet, popover or overlay holds it while shown, and when it goes the keyboard returns to
//   where the rule had put it; a view under an overlay takes neither the keyboard nor its
//   shortcuts while the overlay shows (a page switched under the palette), and the keyboard goes
//   there once the overlay has gone;
// - while the sidebar keeps the keyboard (`Store::keyboardHeld`) no card takes it.
// The board says which part of a card takes the keys (`CanvasHost::keyboardPart`); the rule says
// when. It also answers where the keyboard belongs now, for a check after every step.
class KeyboardFollowsView : public QObject {
    Q_OBJECT
public:
    // Puts the rule on the running application for as long as `store` lives.
    static KeyboardFollowsView &install(Store &store);
    // The rule put on `store`; null when none is.
    static KeyboardFollowsView *of(const Store &store);

    // Where the keyboard belongs now: the widget that must hold it, or contain the widget that
    // does (a sheet, a popover, a page). Null when the rule claims no place: the user put the
    // keyboard outside the board, or nothing has taken it yet.
    QWidget *expected() const;
    // The keyboard is where it belongs (always, while the rule claims no place).
    bool holds() const;
    // Where it belongs, in words, for a failed check: "la terminal de s2", "el tablero"…
    QString describe() const;

    // The agent's card takes the keyboard in its terminal or page, now or as soon as it can.
    void toCard(const QString &agentID);
    // The board takes it (closing or leaving).
    void toBoard();
    // `widget` takes it now: a field a card opens in itself (the rename field, the shell drawer's
    // terminal).
    void toPart(QWidget *widget);
    // `overlay` holds the keyboard while it shows (a palette, a peek, an overview over the
    // board); when it goes, the keyboard returns to where the rule had put it.
    void lend(QWidget *overlay);
    // `overlay` is on its way out, still showing as it fades: the keyboard returns now.
    void release(QWidget *overlay);
    // `gone`, which has the keyboard of its window, goes out of sight or stops taking input: the
    // keyboard goes on where the rule says. A control hidden is seen to; one about to be disabled
    // is handed on here first, before its window hands the keyboard down the line.
    void handOn(QWidget *gone);
    // A card waits to take the keyboard (it is being made, flown to or woken).
    bool waiting() const { return m_claim.has_value(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit KeyboardFollowsView(Store &store);
    void follow();
    void followChanges(const std::optional<QString> &selected, const std::optional<QString> &focused, bool boardShown);
    // Gives a waiting card the keyboard once it can take it; gives up when the time is over.
    void tryClaim();
    void put(QWidget *widget);
    QWidget *board() const;
    // The widget lies on the board: the board's surface or a card on it.
    bool onBoard(const QWidget *widget) const;
    bool held() const;
    // Whether a sheet, popup or popover of the window has the keyboard now.
    static QWidget *coveringWindow();
    // The overlay shown on top that holds the keyboard, or null.
    QWidget *overlay() const;
    bool inOverlay(const QWidget *widget) const;
    // The keyboard back into the overlay shown.
    static void intoOverlay(QWidget *shown);
    // `widget` lies under the overlay shown, where the user cannot see it.
    bool covered(const QWidget *widget) const;
    // The keyboard comes back from an overlay, or from a part that went, to its place.
    void giveBack();
    static bool inSight(const QWidget *widget);
    // The first field of `window` that takes typing, in the order Tab goes.
    static QWidget *firstField(QWidget *window);
    // The nearest part around `gone` that takes the keyboard (the page it lies on).
    static QWidget *holderAround(const QWidget *gone);
    void focusChanged(QWidget *old, QWidget *now);

    Store &m_store;
    TrackingHandle m_recording;
    std::optional<QString> m_selected;
    std::optional<QString> m_focused;
    bool m_boardShown = false;
    // The card waiting to take the keyboard, and until when it may.
    std::optional<QString> m_claim;
    QDeadlineTimer m_claimEnds;
    QTimer m_retry;
    // Where the rule, or the user, put the keyboard last.
    QPointer<QWidget> m_place;
    QList<QPointer<QWidget>> m_overlays;
    // An overlay the user took the keyboard out of, to a view beside it (the sidebar beside the
    // overview): it no longer claims the keys until it has them again.
    QPointer<QWidget> m_leftOverlay;
    // The user's input is being handled: what moves the keyboard meanwhile is the user's doing.
    int m_inputDepth = 0;
    bool m_moving = false;
};

} // namespace corvane
