/*
 * Keeps the launcher label and broadcasts it on the session bus as a count, without waiting for
 * any answer.
 */
#include "platform/DockBadge.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace corvane::platform {

void LauncherBadge::setLabel(const std::optional<QString> &label)
{
    m_label = label;
    // The protocol carries a number; our labels are counts in decimal digits.
    const qint64 count = label ? label->toLongLong() : 0;
    // "12" gives a visible 12. No label, "0" or text that is not a number such as "99+" gives 0
    // and hides the count, though label() still returns what was set.
    QVariantMap properties{
        {QStringLiteral("count"), count},
        {QStringLiteral("count-visible"), label.has_value() && count > 0},
    };
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/corvane/launcherentry"),
                                                     QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                     QStringLiteral("Update"));
    signal << QStringLiteral("application://corvane.desktop") << properties;
    QDBusConnection::sessionBus().send(signal);
}

} // namespace corvane::platform
