#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

// One update as the feed describes it.
struct Release {
    QString version;
    QStringList notes;
    bool critical = false;

    friend bool operator==(const Release &, const Release &) = default;
};

// What the update machinery is doing; every update surface shows it.
struct UpdatePhase {
    enum class Kind { idle, checking, upToDate, available, downloading, verifying, ready, restarting, failed };

    Kind kind = Kind::idle;
    // The release involved: set for available, downloading, verifying, ready and restarting.
    std::optional<Release> release;
    // Downloading: the fraction done, 0 to 1, absent until the total length is known.
    std::optional<double> fraction;
    // Failed: the Spanish text to show.
    QString message;

    static UpdatePhase idle() { return {}; }
    static UpdatePhase of(Kind kind, Release release) { return {kind, std::move(release), {}, {}}; }
    static UpdatePhase failed(QString message) { return {Kind::failed, {}, {}, std::move(message)}; }

    friend bool operator==(const UpdatePhase &, const UpdatePhase &) = default;
};

} // namespace corvane
