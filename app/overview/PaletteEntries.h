#pragma once

#include "link/Status.h"
#include "overview/PaletteText.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace corvane {

class Store;

// One row of the command palette's list.
struct PaletteEntry {
    // Identity within one list; the view keeps the palette open after running an entry
    // whose id begins with "@" or ">".
    QString id;
    QString title;
    std::optional<QString> detail;
    // The icon at the row's start when it shows no status light.
    std::optional<QString> symbol;
    std::optional<Status> status;
    std::optional<QString> shortcut;
    // The title of the row's group; empty for none.
    QString group;
    std::function<void()> run;
};

// The rows other parts of the palette make (its pages, actions and the selected card's
// commands and options); this list only places and filters them.
struct PaletteSources {
    QList<PaletteEntry> cardCommands;
    QList<PaletteEntry> cardOptions;
    QList<PaletteEntry> pages;
    QList<PaletteEntry> actions;
};

// What the rows do when run.
struct PaletteActions {
    std::function<void(const QString &agentID)> focus;
    std::function<void(const QString &projectID)> showProject;
    std::function<void(const QString &agentID, const QString &order)> order;
    // Finishes the mention being typed with a name (the field's text is the view's).
    std::function<void(const QString &name)> complete;
};

// The actions on the store: focus the agent's card, filter the board to the project, send
// each recipient the order in a request of its own.
PaletteActions paletteActions(Store &store, std::function<void(const QString &name)> complete);

// The palette's list for its text: mention completions, a mentioned project's agents,
// only the send row while addressing, or else the searched commands, agents, projects,
// pages and actions.
QList<PaletteEntry> paletteEntries(const PaletteText &text, const PaletteSources &sources,
                                   const PaletteActions &actions);

// The field's placeholder, which names the selected agent when it can take an order.
QString palettePlaceholder(const PaletteText &text);

} // namespace corvane
