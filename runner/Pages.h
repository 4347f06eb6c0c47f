#pragma once

#include "runner/Reply.h"

#include <QUrlQuery>

namespace corvane::runner {

class Runner;
class Token;

// The runner's own web pages: "login" trades the token for a session cookie
// (HttpOnly, SameSite=Strict) and goes on to the page asked for; "/" is the
// activity page, and "/?embed=<agent id>" an agent's page with its status, its
// recent output and a field to give it an order (AgentPage), which speaks the card's bridge.
class Pages {
public:
    Pages(Runner &runner, const Token &token);

    Reply login(const QUrlQuery &query) const;
    Reply page(const QUrlQuery &query) const;

    // Whether a Cookie header carries this runner's page session.
    bool hasSession(const QByteArray &cookieHeader) const;

    // Where "login" may send the browser: a path on this same origin only.
    static QString safeNext(const QString &next);
    // Terminal output as plain text: escape sequences and carriage returns removed.
    static QString plainText(const QByteArray &output);

    static inline const QByteArray cookieName = QByteArrayLiteral("corvane_session");

private:
    QString activity(bool dark) const;
    QString agentPage(const QString &id, bool dark) const;

    Runner &m_runner;
    const Token &m_token;
    QByteArray m_session;
};

} // namespace corvane::runner
