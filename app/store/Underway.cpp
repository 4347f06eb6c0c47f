/*
 * Keeps the table of taken subjects by copying it, changing the copy and setting it back, so each
 * change goes through the observed value.
 */
#include "store/Underway.h"

namespace corvane {

bool Underway::take(const Subject &subject, const QString &choice)
{
    if (m_sending.peek().contains(subject))
        return false;
    QHash<Subject, QString> sending = m_sending.peek();
    sending.insert(subject, choice);
    m_sending.set(std::move(sending));
    return true;
}

void Underway::release(const Subject &subject)
{
    // Releasing a subject that is not taken sets nothing.
    if (!m_sending.peek().contains(subject))
        return;
    QHash<Subject, QString> sending = m_sending.peek();
    sending.remove(subject);
    m_sending.set(std::move(sending));
}

} // namespace corvane
