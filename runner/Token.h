#pragma once

#include <QByteArray>
#include <QString>

namespace corvane::runner {

// The bearer token that every request must carry. Made from the system's secure
// random source at each start and written to the token file with mode 0600, so no
// other user can read it. Never logged.
class Token {
public:
    static Token generate();
    explicit Token(QByteArray value) : m_value(std::move(value)) {}

    // Writes the token atomically (a private temporary file renamed into place).
    bool writeTo(const QString &path) const;

    // Constant-time comparison, so the time taken tells nothing about the token.
    bool matches(const QByteArray &candidate) const;
    // The value of an "Authorization: Bearer …" header, or of a query item.
    bool matchesBearer(const QByteArray &authorization) const;

    const QByteArray &value() const { return m_value; }

private:
    QByteArray m_value;
};

bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

} // namespace corvane::runner
