#pragma once

#include "platform/PowerSupply.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace corvane {

// What keep-awake is doing now, as every indicator shows it.
class AwakeState {
public:
    enum class Kind { holding, grace, blocked, idle, remote };

    // The computer is held awake for `reason`.
    static AwakeState holding(QString reason) { return AwakeState(Kind::holding, std::move(reason)); }
    // The work has ended; the hold stays until `end`.
    static AwakeState grace(QDateTime end) { return AwakeState(Kind::grace, {}, std::move(end)); }
    // There is work, but a battery or heat `limit` forbids holding.
    static AwakeState blocked(QString limit) { return AwakeState(Kind::blocked, std::move(limit)); }
    static AwakeState idle() { return AwakeState(Kind::idle); }
    // A remote runner is selected and nothing of this computer is known to need it awake.
    static AwakeState remote() { return AwakeState(Kind::remote); }

    Kind kind() const { return m_kind; }
    // The reason of `holding` or the limit of `blocked`; empty otherwise.
    const QString &text() const { return m_text; }
    // The end of `grace`; invalid otherwise.
    const QDateTime &end() const { return m_end; }

    bool operator==(const AwakeState &) const = default;

private:
    explicit AwakeState(Kind kind, QString text = {}, QDateTime end = {})
        : m_kind(kind), m_text(std::move(text)), m_end(std::move(end))
    {
    }

    Kind m_kind;
    QString m_text;
    QDateTime m_end;
};

// The last reading of the power supply. Without a battery, or when it cannot be
// read: not on battery and no percent, which never blocks a hold.
using PowerSource = platform::PowerSupply;

} // namespace corvane
