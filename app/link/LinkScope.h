#pragma once

#include <QObject>

namespace corvane {

// Unwinds a request made for a connection to a runner that has ended: the user chose another
// runner, or connected anew. Not a std::exception, as OwnerGone: the handlers that turn
// failures into problem texts let it pass, and a task nobody awaits drops it.
struct Abandoned {};

// The life of one connection to a runner. What an Endpoint made within a scope starts, its
// requests and its sockets, ends with the scope: what still runs is aborted, and a request
// asked for later never leaves. The connection that made the scope ends it; everything else
// only looks whether it has ended.
class LinkScope : public QObject {
    Q_OBJECT
public:
    bool hasEnded() const { return m_ended; }
    // Once; a later call does nothing.
    void end();

signals:
    void ended();

private:
    bool m_ended = false;
};

} // namespace corvane
