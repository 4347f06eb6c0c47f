#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace corvane {

class PillButton;
class Store;

// How a control stands to a request the runner must not get twice (see Store::answering).
enum class Sending {
    none, // nothing is on its way: it takes presses
    other, // another choice on the same subject is on its way: it waits, faded
    own, // what it sends is on its way: it waits, turning
};

// Where a control that sends `choice` stands while `onItsWay` is on its way (none: nothing is).
Sending sendingOf(const std::optional<QString> &onItsWay, const QString &choice);

// Has `button` follow `state`, read again whenever what it reads of the Store changes: it takes
// presses only while nothing is on its way, and turns while its own request is. The button's
// enabled state is this rule's; the keyboard it holds as it stops taking presses goes where the
// store's keyboard rule says.
void followSending(PillButton *button, Store &store, std::function<Sending()> state);

} // namespace corvane
