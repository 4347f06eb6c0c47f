#include "updates/NoticeLook.h"

#include <QCoreApplication>

namespace corvane {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("corvane::UpdateNotice", text);
}

} // namespace

NoticeLook noticeLook(const UpdatePhase &phase)
{
    using Kind = UpdatePhase::Kind;
    using Shape = NoticeLook::Shape;
    using Tint = NoticeLook::Tint;
    const QString version = phase.release ? phase.release->version : QString();
    switch (phase.kind) {
    case Kind::idle: return {};
    case Kind::checking: return {Shape::line, {}, Tint::secondary, tr("Buscando actualizaciones…"), {}, true};
    case Kind::upToDate:
        return {Shape::line, QStringLiteral("checkmark.circle"), Tint::ready, tr("Tienes la versión más reciente")};
    case Kind::available:
        return {Shape::row, QStringLiteral("arrow.down.circle"), Tint::accent, tr("Corvane %1 disponible").arg(version),
                tr("Ver qué trae")};
    case Kind::downloading:
        return {Shape::download,
                {},
                Tint::secondary,
                tr("Descargando Corvane %1").arg(version),
                {},
                false,
                phase.fraction.value_or(0.0)};
    case Kind::verifying:
        return {Shape::line, {}, Tint::secondary, tr("Verificando Corvane %1…").arg(version), {}, true};
    case Kind::ready:
        if (phase.release->critical)
            return {Shape::row, QStringLiteral("exclamationmark.arrow.circlepath"), Tint::danger,
                    tr("Corvane %1 lista").arg(version), tr("Corrige un error importante")};
        return {Shape::row, QStringLiteral("arrow.triangle.2.circlepath"), Tint::accent,
                tr("Corvane %1 lista").arg(version), tr("Se usa cuando reinicies")};
    case Kind::restarting:
        return {Shape::line, {}, Tint::secondary, tr("Instalando Corvane %1…").arg(version), {}, true};
    case Kind::failed: return {Shape::line, QStringLiteral("exclamationmark.circle"), Tint::danger, phase.message};
    }
    return {};
}

QString readySubtitle(const Release &release)
{
    return release.critical ? tr("Corrige un error importante. Conviene instalarla pronto.")
                            : tr("Ya está instalada; la usarás la próxima vez que abras Corvane.");
}

QString restartStops(int agents)
{
    if (agents <= 0)
        return {};
    if (agents == 1)
        return tr("Reiniciar detiene 1 agente. Después podrás reanudarlo.");
    return tr("Reiniciar detiene %1 agentes. Después podrás reanudarlos.").arg(agents);
}

} // namespace corvane
