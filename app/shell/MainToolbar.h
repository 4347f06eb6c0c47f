#pragma once

#include "link/Observation.h"
#include "store/BoardLayout.h"

#include <QList>
#include <QString>
#include <QToolBar>

#include <optional>

class QMenu;
class QToolButton;
class QWidgetAction;

namespace corvane {

class AwakeBarButton;
class Store;

// Which toolbar items exist and which act, from the Store as it is now.
struct ToolbarItems {
    bool search = false; // sidebar collapsed: the palette opener
    bool boardTools = false; // new terminal, layout menu, overview
    bool newAgent = false; // sidebar collapsed: "Nuevo agente"
    bool overview = false; // "Ver todo" acts
    bool arrange = false; // "Ordenar ahora" acts
    bool cardSizes = false; // the card-size section acts

    bool operator==(const ToolbarItems &) const = default;
};
ToolbarItems toolbarItems(const Store &store);

// Below this width of the detail column the toolbar shows icons only.
inline constexpr int compactBarWidth = 680;
inline bool isCompactBar(int detailWidth)
{
    return detailWidth < compactBarWidth;
}

// The main window's toolbar: the sidebar toggle and the appearance choice
// always, board tools while connected on the board page, and the sidebar's two
// buttons while it is collapsed. Its items are made once and follow the Store in
// place, so a menu or popover opened from one stays open while agents change.
class MainToolbar : public QToolBar {
    Q_OBJECT
public:
    explicit MainToolbar(Store &store, QWidget *parent = nullptr);

    void setCompact(bool compact);
    bool compact() const { return m_compact; }

signals:
    // The search item asks the main window for its command palette.
    void paletteWanted();

protected:
    void changeEvent(QEvent *event) override;

private:
    void build();
    QMenu *buildLayoutMenu();
    void refresh();
    void refreshLayoutMenu(const ToolbarItems &items, BoardLayout current);
    void addAwake();
    void tint();
    QString label(const QString &title) const;

    // What the bar shows of the Store, as it last set its items.
    struct Shown {
        ToolbarItems items;
        QString sidebarName;
        BoardLayout layout;
        bool compact;
        bool awake; // keep-awake is set up
        bool operator==(const Shown &) const = default;
    };

    Store &m_store;
    UpdateTracker m_tracker;
    std::optional<Shown> m_shown;
    bool m_compact = false;
    QAction *m_sidebar = nullptr;
    QAction *m_search = nullptr; // with the separator after it
    QAction *m_searchEnd = nullptr;
    QAction *m_terminal = nullptr;
    QAction *m_layout = nullptr;
    QToolButton *m_layoutButton = nullptr;
    QList<QAction *> m_layoutRows; // in the order of BoardLayouts::all
    QAction *m_arrange = nullptr;
    QList<QAction *> m_sizes;
    QAction *m_overview = nullptr;
    QAction *m_newAgentStart = nullptr; // the separator before "Nuevo agente"
    QAction *m_newAgent = nullptr;
    QAction *m_appearance = nullptr;
    QWidgetAction *m_awake = nullptr;
    AwakeBarButton *m_awakeButton = nullptr;
};

} // namespace corvane
