#pragma once

#include "link/RoutineOffer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <variant>

// The messages a card's conversation page posts to the application, read from the JSON text
// the bridge hands over. The page is outside input: anything malformed (not an object, no
// text "type", an unknown type, a required key missing or of the wrong type, a value over its
// size) reads as no message at all.
namespace corvane::PageMessage {

// A whole message may carry a file to save; nothing larger is read.
inline constexpr qsizetype kMaxBytes = 48 * 1024 * 1024;
// Any text but a saved file's contents.
inline constexpr qsizetype kMaxText = 64 * 1024;

// Show the card's terminal face.
struct Terminal {
    bool operator==(const Terminal &) const = default;
};
struct Escape {
    bool operator==(const Escape &) const = default;
};
// Load the page again.
struct Reload {
    bool operator==(const Reload &) const = default;
};
// Open the routine editor for this card's agent.
struct ScheduleDraft {
    std::optional<QString> prompt;
    bool operator==(const ScheduleDraft &) const = default;
};
// Open the routine editor with a routine the page proposes.
struct Suggestion {
    RoutineOffer offer;
    bool operator==(const Suggestion &) const = default;
};
struct Focus {
    QString agentID;
    bool operator==(const Focus &) const = default;
};
// Open the new-agent sheet. Texts are trimmed; an empty one is none.
struct NewAgent {
    std::optional<QString> project;
    std::optional<QString> prompt;
    std::optional<QString> name;
    bool operator==(const NewAgent &) const = default;
};
// The page's own file sheet opened or closed.
struct FileSheet {
    bool open = false;
    bool operator==(const FileSheet &) const = default;
};
// Save bytes the page hands over under a name the user confirms.
struct Save {
    QString name;
    QByteArray data;
    bool operator==(const Save &) const = default;
};
// Open a file of the agent's; "with" names the application ("finder", "vscode").
struct OpenFile {
    QString path;
    std::optional<QString> with;
    bool operator==(const OpenFile &) const = default;
};
// Start (with a language, empty to let dictation choose) or stop dictating.
struct Dictate {
    bool on = false;
    QString language;
    bool operator==(const Dictate &) const = default;
};

using Message = std::variant<Terminal, Escape, Reload, ScheduleDraft, Suggestion, Focus, NewAgent, FileSheet, Save,
                             OpenFile, Dictate>;

// A page speaks only for its own agent: a suggestion naming another agent reads as nothing.
std::optional<Message> parse(QByteArrayView json, const QString &pageAgentID);

} // namespace corvane::PageMessage
