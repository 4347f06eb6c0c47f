#pragma once

#include "link/Agent.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <optional>

namespace corvane {

// An order the runner starts by itself on a schedule.
struct Routine {
    struct Schedule {
        QString kind; // "daily", "every" or "once"; anything else reads as daily
        std::optional<QString> time;
        std::optional<QList<qint64>> days; // 0 = Sunday … 6 = Saturday
        std::optional<qint64> minutes;
        std::optional<double> at;
        bool operator==(const Schedule &) const = default;
    };

    QString id;
    QString name;
    QString projectId;
    std::optional<QString> folder;
    Agent::Kind agentKind = Agent::Kind::claude;
    std::optional<QString> accountId;
    QString prompt;
    std::optional<QString> model;
    std::optional<QString> effort;
    std::optional<QString> permissionMode;
    Schedule schedule;
    QString into;
    std::optional<QString> agentId;
    bool enabled = false;
    std::optional<double> lastRun;
    std::optional<double> nextRun;
    std::optional<QString> lastError;

    // The schedule in one line of the current locale ("Lunes a viernes, 09:00").
    QString cadence() const;

    bool operator==(const Routine &) const = default;

    Q_DECLARE_TR_FUNCTIONS(Routine)
};

// Display order: enabled first, then by next run (none last), then by name; otherwise as sent.
QList<Routine> bySchedule(QList<Routine> routines);

} // namespace corvane
