#pragma once

#include <QString>

#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace corvane {

// A field that edits one of the runner's texts (a name, a role, a prompt) shows the runner's value
// as it changes until the user types in it; from then on it keeps what the user typed. Only that
// is an edit to send: a field left as it showed sends nothing, whatever the runner did meanwhile.
// Once the runner holds what the user typed, the field follows the runner again.
void followRunner(QLineEdit *field, const QString &runner);
void followRunner(QPlainTextEdit *field, const QString &runner);

// Has `field` follow `runner`, a read of observed fields (none: nothing to follow), for as long as
// the field lives.
void keepFollowing(QLineEdit *field, std::function<std::optional<QString>()> runner);

// What the user typed, or none while the field shows what it was given.
std::optional<QString> typedText(const QLineEdit *field);
std::optional<QString> typedText(const QPlainTextEdit *field);

} // namespace corvane
