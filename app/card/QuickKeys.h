#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace corvane {

// One key of the row under a conversation agent's terminal: what its chip shows and what
// it types into the agent.
struct QuickKey {
    QString title;
    std::optional<QString> symbol;
    // The title is a command and is set in a monospaced font.
    bool code = false;
    QString text;
    // A carriage return follows the text.
    bool enter = false;
    QString help;

    bool operator==(const QuickKey &) const = default;
};

// The up-arrow key as a terminal in normal cursor mode sends it. A quick key with exactly this
// text is sent as the terminal's own up-arrow key, so a program that switched to application
// cursor mode still reads an arrow.
inline const QString upArrowText = QStringLiteral("\x1b[A");

// The quick keys of a Claude or Codex card, in order. Codex starts a new conversation with
// "/new", Claude with "/clear".
QList<QuickKey> quickKeys(bool codex);

} // namespace corvane
