#pragma once

#include "link/Lenient.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane {

// A permission request, question or plan that an agent waits on.
struct Question {
    // One question a tool asks. Decodes by its own forgiving rules (see the decoder).
    struct Asked {
        QString question;
        QList<QString> options;
        bool multiSelect = false;
        bool operator==(const Asked &) const = default;
    };

    // The tool's arguments, as far as the application reads them.
    struct Input {
        std::optional<QString> command;
        std::optional<QString> filePath;
        std::optional<QString> url;
        std::optional<QString> description;
        std::optional<QString> query;
        std::optional<QString> text;
        std::optional<QString> notebookPath;
        std::optional<QString> path;
        std::optional<QString> oldString;
        std::optional<QString> newString;
        std::optional<QString> content;
        std::optional<Lenient<QList<Asked>>> asked;
        std::optional<Lenient<QString>> planText;

        // What the tool works on: the first present of command, url, query, file,
        // notebook, path and text.
        std::optional<QString> subject() const;
        bool operator==(const Input &) const = default;
    };

    QString id;
    QString toolName;
    std::optional<Input> toolInput;

    // One line for lists and cards: what a question, plan or request for a value asks; for a
    // permission, the tool's name and what it works on.
    QString summary() const;
    bool operator==(const Question &) const = default;
};

} // namespace corvane
