#pragma once

#include "ui/HoverButton.h"
#include "ui/PaintTracking.h"

#include <QString>
#include <QWidget>

class QMenu;

namespace corvane {

class Follow;
class Store;

// The card at the top of the sidebar: which runner the board is connected to and
// how that connection stands. It opens the menu that switches runners.
class ConnectionPicker : public HoverButton {
    Q_OBJECT
public:
    explicit ConnectionPicker(Store &store, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {240, 42}; }
    // The state line for the Store's phase.
    QString stateText() const;
    // The menu, built afresh each time it opens.
    QMenu *menu();

protected:
    void paintEvent(QPaintEvent *event) override;
    // While the runner refuses the channel, its answer, which the line has no room for.
    bool event(QEvent *event) override;

private:
    Store &m_store;
    PaintTracking m_tracking{this};
};

// The two buttons under the picker: search (the command palette) and a new agent.
// Both work only while connected to a runner with a project.
class SidebarActions : public QWidget {
    Q_OBJECT
public:
    explicit SidebarActions(Store &store, QWidget *parent = nullptr);
    bool enabledNow() const;

private:
    Store &m_store;
    Follow *m_follow;
};

} // namespace corvane
