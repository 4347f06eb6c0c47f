#pragma once

#include <QString>

namespace corvane {

// The state of the connection to the runner.
class Phase {
public:
    enum class Kind { connecting, ready, reconnecting, failed };

    static Phase connecting() { return Phase(Kind::connecting); }
    static Phase ready() { return Phase(Kind::ready); }
    // `answer`: what the runner says when it refuses the event channel, such as a key it no
    // longer takes; empty while it gives no reason.
    static Phase reconnecting(QString answer = {}) { return Phase(Kind::reconnecting, std::move(answer)); }
    static Phase failed(QString message) { return Phase(Kind::failed, std::move(message)); }

    Kind kind() const { return m_kind; }
    // The failure's text, or while reconnecting the runner's answer; empty for the other phases.
    const QString &message() const { return m_message; }

    bool operator==(const Phase &) const = default;

private:
    explicit Phase(Kind kind, QString message = {}) : m_kind(kind), m_message(std::move(message)) {}

    Kind m_kind;
    QString m_message;
};

} // namespace corvane
