#pragma once

#include "overview/PaletteEntries.h"

#include <functional>

namespace corvane {

class Store;

// The palette's own rows besides agents, projects and the send row: the pages of the main
// window, the application's commands, the selected agent's card commands and the choices
// (model, effort, permissions, account) a card command opens inside the palette. Each row
// captures what it acts on when the list is built.
namespace PaletteCommands {

// Rewrites the palette's text: how a card command opens its list of choices.
using SetText = std::function<void(const QString &)>;

QList<PaletteEntry> pages(Store &store);
QList<PaletteEntry> actions(Store &store);
QList<PaletteEntry> cardCommands(Store &store, const SetText &setText);
// Only the choices whose title matches the text; none while the text is blank.
QList<PaletteEntry> cardOptions(Store &store, const PaletteText &text);

PaletteSources sources(Store &store, const PaletteText &text, const SetText &setText);

} // namespace PaletteCommands

} // namespace corvane
