#pragma once

#include <QKeySequence>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QMenu;
class QWidget;

namespace corvane {

// One entry of an agent's menu: a command, a submenu or a separator. The card builds the list
// afresh from the agent's present state each time the menu is shown; every command holds its
// card weakly and does nothing once the card is gone.
struct AgentMenuItem {
    enum class Kind { action, submenu, separator };

    Kind kind = Kind::action;
    QString title;
    std::optional<QString> symbol;
    QKeySequence shortcut;
    bool enabled = true;
    bool destructive = false;
    bool checked = false;
    std::optional<QString> help;
    std::function<void()> run;
    // The entries of a submenu.
    std::vector<AgentMenuItem> entries;

    static AgentMenuItem command(QString title, std::optional<QString> symbol, std::function<void()> run)
    {
        AgentMenuItem item;
        item.title = std::move(title);
        item.symbol = std::move(symbol);
        item.run = std::move(run);
        return item;
    }
    static AgentMenuItem separator()
    {
        AgentMenuItem item;
        item.kind = Kind::separator;
        return item;
    }
    static AgentMenuItem submenu(QString title, std::optional<QString> symbol, std::vector<AgentMenuItem> entries)
    {
        AgentMenuItem item = command(std::move(title), std::move(symbol), {});
        item.kind = Kind::submenu;
        item.entries = std::move(entries);
        return item;
    }
};

// The entries as a pop-up menu, owned by `parent`. Titles are shown as plain text; a
// destructive entry is drawn in red and filled red under the pointer.
QMenu *agentMenu(const std::vector<AgentMenuItem> &items, QWidget *parent);

} // namespace corvane
