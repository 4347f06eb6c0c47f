#pragma once

#include <QString>

namespace corvane {

// The state of the connection to the runner.
class Phase {
public:
    enum class Kind { connecting, ready, reconnecting, failed };

    static Phase connecting() { return Phase(Kind::connecting); }
    static Phase ready() { return Phase(Kind::ready); }
    static Phase reconnecting() { return Phase(Kind::reconnecting); }
    static Phase failed(QString message) { return Phase(Kind::failed, std::move(message)); }

    Kind kind() const { return m_kind; }
    // The failure's text; empty for every other phase.
    const QString &message() const { return m_message; }

    bool operator==(const Phase &) const = default;

private:
    explicit Phase(Kind kind, QString message = {}) : m_kind(kind), m_message(std::move(message)) {}

    Kind m_kind;
    QString m_message;
};

} // namespace corvane
