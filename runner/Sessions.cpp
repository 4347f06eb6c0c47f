/*
 * Starts programs in terminals and keeps each one findable by its id until it ends.
 */
#include "runner/Sessions.h"

#include "runner/Json.h"

namespace corvane::runner {

QString Sessions::open(const Terminal::Launch &launch)
{
    auto *terminal = new Terminal(m_home, this);
    QString error;
    if (!terminal->start(launch, &error)) {
        delete terminal;
        throw ApiError{409, error};
    }
    const QString id = QStringLiteral("s") + newId();
    m_terminals.insert(id, terminal);
    connect(terminal, &Terminal::finished, this, [this, id, terminal](int exitCode) {
        // Removed before ended() is emitted, so its receivers no longer find the session.
        m_terminals.remove(id);
        // Not deleted directly, because the terminal is still emitting finished().
        terminal->deleteLater();
        emit ended(id, exitCode);
    });
    return id;
}

} // namespace corvane::runner
