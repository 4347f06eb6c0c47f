/*
 * Translates agent statuses from wire names to the enum and from the enum to the labels and times
 * shown to the user. The functions keep no state and depend only on their arguments and, for
 * texts, on the installed translation.
 */
#include "link/Status.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <utility>

namespace corvane {

namespace {

// The size must equal the number of entries: a spare slot would hold an empty name paired with the
// first enumerator, so an empty wire text would read as starting.
constexpr std::array<std::pair<std::string_view, Status>, 9> wireNames{{
    {"starting", Status::starting},
    {"working", Status::working},
    {"ready", Status::ready},
    {"error", Status::error},
    {"exited", Status::exited},
    {"stopped", Status::stopped},
    {"running", Status::running},
    {"unknown", Status::unknown},
    {"needs_you", Status::needsYou},
}};

} // namespace

Status statusFromWire(std::string_view wire)
{
    for (const auto &[name, status] : wireNames) {
        if (name == wire)
            return status;
    }
    return Status::unknown;
}

bool isLive(Status status)
{
    // Without a default case, compilers can warn when a new enumerator is not handled. The return
    // after the switch covers values outside the enum.
    switch (status) {
    case Status::starting:
    case Status::working:
    case Status::ready:
    case Status::running:
    case Status::needsYou: return true;
    case Status::error:
    case Status::exited:
    case Status::stopped:
    case Status::unknown: return false;
    }
    return false;
}

QString label(Status status)
{
    switch (status) {
    case Status::starting: return QCoreApplication::translate("Status", "Iniciando");
    case Status::working: return QCoreApplication::translate("Status", "Trabajando");
    case Status::ready: return QCoreApplication::translate("Status", "Listo");
    case Status::error: return QCoreApplication::translate("Status", "Error");
    case Status::exited: return QCoreApplication::translate("Status", "Terminó");
    case Status::stopped: return QCoreApplication::translate("Status", "Detenido");
    case Status::running: return QCoreApplication::translate("Status", "Terminal");
    case Status::unknown: return QCoreApplication::translate("Status", "Sin estado");
    case Status::needsYou: return QCoreApplication::translate("Status", "Te espera");
    }
    return {};
}

QString elapsed(Status status, const QDateTime &since, const QDateTime &now)
{
    // Whole seconds, cut toward zero; a clock that runs ahead of `now` shows none.
    const qint64 seconds = since.msecsTo(now) / 1000;
    const qint64 n = std::max<qint64>(seconds, 0);
    // 245 seconds give 4:05. For 3725 the parts are 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 =
    // 5, shown as 1:02:05.
    if (status == Status::starting || status == Status::working) {
        if (n < 3600)
            return QString::asprintf("%lld:%02lld", n / 60, n % 60);
        return QString::asprintf("%lld:%02lld:%02lld", n / 3600, n / 60 % 60, n % 60);
    }
    // Negative seconds also end here. Later units are cut, not rounded: 7199 seconds is still 1 h.
    if (seconds < 60)
        return QCoreApplication::translate("Status", "ahora");
    if (seconds < 3600)
        return QCoreApplication::translate("Status", "hace %1 min").arg(n / 60);
    if (seconds < 86400)
        return QCoreApplication::translate("Status", "hace %1 h").arg(n / 3600);
    return QCoreApplication::translate("Status", "hace %1 d").arg(n / 86400);
}

} // namespace corvane
