#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace corvane {

// A registered command-line tool; installed on the runner's machine when `path` is present.
struct CliInfo {
    QString id;
    QString name;
    std::optional<QString> path;
    bool resume = false;
    QString install;
    QString docs;

    bool installed() const { return path.has_value(); }
    bool operator==(const CliInfo &) const = default;
};

struct ClaudeModel {
    QString id;
    std::optional<QString> model;
    QString displayName;
    std::optional<QString> description;
    std::optional<QList<QString>> efforts;

    // The built-in list, used whenever the runner reports no Claude models.
    static const QList<ClaudeModel> &fallback();
    // The runner's catalogue when it has one, else the built-in list; the two are never merged.
    static const QList<ClaudeModel> &catalogue(const std::optional<QList<ClaudeModel>> &reported);

    bool operator==(const ClaudeModel &) const = default;
};

struct CodexModel {
    QString id;
    QString displayName;
    std::optional<QString> description;
    std::optional<bool> isDefault;
    std::optional<QString> defaultReasoningEffort;
    QList<QString> efforts;

    bool operator==(const CodexModel &) const = default;
};

} // namespace corvane
