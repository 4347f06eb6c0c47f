#pragma once

#include "link/Agent.h"
#include "link/Observation.h"
#include "shell/ShellViews.h"
#include "store/Page.h"
#include "store/Phase.h"
#include "ui/SheetRequest.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QUrl>

#include <memory>
#include <optional>

class QDialog;
class QLabel;
class QSplitter;
class QStackedWidget;
class QUndoStack;

namespace corvane {

class CorvaneApp;
class FirstRunOffers;
class MainToolbar;
class NotificationAccess;
class SheetQueue;
class Store;

// Which layers of the board area show, from the Store as it is now.
struct BoardLayers {
    bool connectionLost = false; // the "Se perdió la conexión" banner
    bool emptyBoard = false;
    bool pills = false;

    bool operator==(const BoardLayers &) const = default;
};
BoardLayers boardLayers(const Store &store);

// Whether a request for the command palette opens it: only while connected with a project.
bool opensPalette(const Store &store);

// The folders among dropped addresses, in their order; none for a remote runner.
QStringList droppedFolders(const QList<QUrl> &urls, bool localRunner);

// The main window: the sidebar beside the detail column, which holds the board
// with its layers or the current page, the toolbar, the menus, every sheet the
// Store asks for, and the one problem alert.
class RootView : public QMainWindow {
    Q_OBJECT
public:
    RootView(Store &store, CorvaneApp &app, const ShellViews &views, QWidget *parent = nullptr);
    ~RootView() override;

    MainToolbar *toolbar() const { return m_toolbar; }
    // The window's undo history: "Editar › Deshacer" and Ctrl+Z take back its last step.
    QUndoStack *undoStack() const { return m_undo; }
    // The sheet shown now in front, if any.
    QDialog *sheet() const { return m_overSheet ? m_overSheet : m_sheet; }
    QMessageBox *problemAlert() const { return m_alert; }
    // The widget of a page, once it has been shown.
    QWidget *pageView(Page page) const { return m_pages.value(page); }
    QWidget *detail() const { return m_detail; }

    // Adds the dropped folders as projects of this computer's runner; whether any was taken.
    bool dropFolders(const QList<QUrl> &urls);

signals:
    // The command palette was asked for while it may open.
    void paletteWanted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildBoard();
    void refresh();
    void showPage(Page page);
    void showPageView(Page page);
    // The window's least size: its own, or what the page shown needs beside the sidebar.
    void fitMinimumToPage();
    void presentSheet();
    // Opens the sheet for `request` over `parent`; none when no sheet shows its kind (it is dropped).
    QDialog *openSheet(const SheetRequest &request, QWidget *parent);
    void endSheet(const SheetRequest &request);
    void showProblem();
    void followSidebar();
    void placeWaitingPill(const Agent *agent);
    void fitWaitingPill();
    void followFirstRun();

    Store &m_store;
    const ShellViews &m_views;
    QSplitter *m_split = nullptr;
    QWidget *m_sidebar = nullptr;
    QWidget *m_detail = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_board = nullptr;
    QWidget *m_emptyBoard = nullptr;
    QWidget *m_banner = nullptr;
    QWidget *m_focusPill = nullptr;
    QWidget *m_zoomPill = nullptr;
    QWidget *m_waitingBox = nullptr;
    QPointer<QWidget> m_waitingPill;
    std::optional<Agent> m_waitingFor;
    QHash<Page, QWidget *> m_pages;
    MainToolbar *m_toolbar = nullptr;
    QUndoStack *m_undo = nullptr;
    QPointer<QDialog> m_sheet;
    std::optional<SheetRequest> m_sheetRequest;
    // A sheet shown over `m_sheet`, asked for from it.
    QPointer<QDialog> m_overSheet;
    QPointer<QMessageBox> m_alert;
    UpdateTracker m_layers;
    UpdateTracker m_sheets;
    UpdateTracker m_problems;
    int m_seenOrderFocus = 0;

    // The first-run offers and what their change reactions last saw.
    FirstRunOffers *m_offers = nullptr;
    std::unique_ptr<NotificationAccess> m_notificationAccess;
    std::unique_ptr<SheetQueue> m_sheetQueue;
    UpdateTracker m_firstRun;
    std::optional<Phase> m_seenPhase;
    int m_seenProjectsInUse = 0;
    bool m_seenWelcome = false;
};

} // namespace corvane
