/*
 * Makes a random token, saves it to a file and checks candidates against it. Both checks end in
 * one comparison that reads every byte once the lengths agree.
 */
#include "runner/Token.h"

#include "runner/DurableFile.h"

#include <QRandomGenerator>

namespace corvane::runner {

Token Token::generate()
{
    QByteArray bytes(32, Qt::Uninitialized);
    // Fills the 32 bytes as eight 32-bit words; hex then turns them into 64 characters.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return Token(bytes.toHex());
}

bool Token::writeTo(const QString &path) const
{
    return writeDurably(path, m_value + '\n');
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Differing bits gather here with no early exit: 0x41 against 0x43 leaves 2, which later bytes
    // cannot clear.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

bool Token::matches(const QByteArray &candidate) const
{
    return constantTimeEquals(candidate, m_value);
}

bool Token::matchesBearer(const QByteArray &authorization) const
{
    static const QByteArray prefix = QByteArrayLiteral("Bearer ");
    if (!authorization.startsWith(prefix))
        return false;
    return matches(authorization.mid(prefix.size()).trimmed());
}

} // namespace corvane::runner
