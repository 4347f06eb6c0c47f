#pragma once

#include "card/AgentMenu.h"
#include "card/CardGestures.h"
#include "card/FarAction.h"
#include "store/CanvasHost.h"
#include "store/Held.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTimer>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace corvane {

class CardSite;
class RenameField;
class ShellDrawer;
class WidgetSite;
class Store;
struct Agent;
struct QuickKey;

// What an agent's card does when the user acts on it: presses, clicks, double clicks and drags
// on its header, shield and resize grip; renaming in place; the account menu and the agent
// menu; the face switch and the quick keys; the header buttons; conversations and files; the
// shell drawer; the far buttons. It lives as long as the card (the board's commands for the card
// come here, with or without a widget); the card's widget, while it has one, attaches itself and
// wires its controls to these methods. The actions reach the card itself through `CardSite` and
// the widget's parts through `WidgetSite`. Runner requests go through the Store; every delayed
// step holds this object weakly.
class CardActions : public QObject, public CardCommands {
    Q_OBJECT
public:
    // How long a quick key's text waits for its carriage return.
    static constexpr int kEnterDelayMs = 120;
    // A command run on a card that is not in view waits this long for the camera's flight.
    static constexpr int kFlightDelayMs = 600;
    // How long a card takes to settle where it rests.
    static constexpr int kSettleMs = 240;
    // A click this soon after the switcher closed was the click that closed it.
    static constexpr int kSwitcherQuietMs = 400;

    CardActions(Store &store, CardSite &card, QObject *parent = nullptr);
    ~CardActions() override;

    // ---- The card's widget ----
    // The widget shows the card from now on; `detach` when it goes. What it held for the card
    // (rename field, shell drawer and its stream, switcher, room made for a file) goes with it.
    void attach(WidgetSite &widget);
    void detach(const WidgetSite &widget);
    // Makes the card's widget for a command that needs one (set by the board); none without it.
    std::function<void()> needsWidget;

    // ---- The shield over the body and the header strip ----
    void pressedShield();
    void shieldDouble();
    // Points are in the header's coordinates, from the card's top-left corner.
    void headerClicked(QPointF point);
    void headerDouble(QPointF point);
    // Fills the window, or returns to the board when the card fills it.
    void toggleFocus();

    // ---- Moving and resizing ----
    void dragged(QSizeF translation);
    void resized(QSizeF translation);
    // The drag or resize ended: the card rests on the grid and the runner stores it there.
    void commit();
    // The drag or resize was taken back: the card returns to the frame the runner stores.
    void takeBack();

    // ---- Renaming in place ----
    void beginRename();
    void endRename(bool keep);
    RenameField *nameField() const;
    // Places the open rename field over the name, at the card's present size and zoom.
    void placeNameField();

    // ---- Face, quick keys and header buttons ----
    void type(const QuickKey &key);
    void morePressed(QWidget *button);
    void searchPressed();
    void filesPressed() { showFiles(); }
    void historyPressed();
    void freshPressed();
    // The agent's profile and mascot editor.
    void editFace();
    // The accounts this agent can run under, shown 4 points below `target`.
    void accountPressed(QWidget *target);
    std::vector<AgentMenuItem> accountMenuItems() const;

    // ---- Commands the app's menus, the palette and the agent menu call ----
    void newConversation() override;
    void showConversations(bool arrived) override;
    // Shows the agent's files on the card, flying to it first when it is far or off screen.
    void openFile() override;
    // Shows the agent's files in its conversation page, on the card where it is.
    void showFiles();
    void chooseFace(CardFace face) override;
    void toggleShell() override;
    QMenu *menu(QWidget *parent) override;
    void resumeConversation(const QString &sessionID);

    // The conversation page shows a file beside the conversation, or stopped showing it.
    void fileSheet(bool open);

    // ---- The far buttons of a zoomed-out card ----
    void farPressed(FarAction action);

    // ---- The agent menu, built afresh from the agent's present state ----
    std::vector<AgentMenuItem> menuItems() const;

    bool shellOpen() const { return m_shellOpen; }
    // A press on the shield keeps it up for one double-click interval.
    bool holdingShield() const { return m_holdingShield.isActive(); }
    ShellDrawer *drawer() const;

    // The switcher is open (set by whoever shows it) and when it last closed.
    void setSwitcherShown(bool shown);

signals:
    // The conversation switcher is wanted under the card's title (open true), or wanted closed.
    // The switcher itself calls `resumeConversation`, `newConversation` or shows the
    // conversations page, and reports through `setSwitcherShown`.
    void switcherWanted(bool open);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The menu of these items, closed as soon as the agent is no longer on the board.
    QMenu *menuOnAgent(const std::vector<AgentMenuItem> &items, QWidget *parent) const;
    // A part of the card's own takes the keyboard: its rename field, its terminal after a quick
    // key, its shell drawer.
    void takeKeyboard(QWidget *part);
    // The agent as the card holds it now.
    const Agent &agent() const;
    CardGestures::HeaderFrames headerFrames() const;
    // Runs `command` on the card at once when it is in view on the board, else flies there first.
    void onCard(std::function<void()> command);
    // The card's widget, made first when it has none and the board can make one.
    WidgetSite *widget();
    // Runs `step` after `ms` on the main loop, unless this object is gone by then.
    void later(int ms, std::function<void()> step);
    QSizeF presentSize() const;
    QPointF presentOrigin() const;
    double magnification() const;
    QCoro::Task<> openShellSession();
    // A menu command's weak hold on the card it was built from. The board may make the agent's
    // card afresh while the menu is open (a snapshot arrives); the command then acts on the card
    // the board shows for that agent now, and does nothing once there is none.
    class HeldCard {
    public:
        explicit HeldCard(const CardActions &card);
        CardActions *get() const;
        explicit operator bool() const { return get() != nullptr; }
        CardActions *operator->() const { return get(); }
        CardActions &operator*() const { return *get(); }

    private:
        QPointer<CardActions> m_card;
        Store *m_store;
        QString m_agentID;
    };

    std::vector<AgentMenuItem> colorItems() const;
    std::vector<AgentMenuItem> sizeItems() const;
    std::vector<AgentMenuItem> detailItems() const;

    Store &m_store;
    CardSite &m_card;
    WidgetSite *m_widget = nullptr;
    bool m_resizing = false;
    QPointer<RenameField> m_nameField;
    // The agent the open rename field names, on the connection it was opened on.
    std::optional<Held<Agent>> m_renamed;
    QTimer m_pendingSwitcher;
    QTimer m_holdingShield;
    bool m_switcherShown = false;
    QElapsedTimer m_sinceSwitcherClosed;
    bool m_shellOpen = false;
    QPointer<ShellDrawer> m_drawer;
    std::optional<QSizeF> m_sizeBeforeSheet;
    std::optional<QSizeF> m_sizeForSheet;
};

} // namespace corvane
