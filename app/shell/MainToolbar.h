#pragma once

#include "link/Observation.h"

#include <QList>
#include <QPointer>
#include <QToolBar>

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
// buttons while it is collapsed.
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
    void rebuild();
    void addLayoutMenu(const ToolbarItems &items);
    void addAppearance();
    void addAwake();
    QString label(const QString &title) const;

    Store &m_store;
    UpdateTracker m_tracker;
    bool m_compact = false;
    QList<QPointer<QObject>> m_built;
    // The keep-awake chip outlives the rebuilds, so its open popover stays open.
    QWidgetAction *m_awake = nullptr;
    AwakeBarButton *m_awakeButton = nullptr;
};

} // namespace corvane
