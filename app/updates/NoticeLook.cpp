/*
 * Turns an update phase into the shape, symbol, tint and texts a notice displays, without creating
 * a widget or keeping state. noticeLook picks the look by the phase's kind, while readySubtitle
 * and restartStops supply the longer sentences of the detail. Equal phases give equal looks as
 * long as the translation stays the same, so callers can compare results.
 */
#include "updates/NoticeLook.h"

#include <QCoreApplication>

namespace corvane {

namespace {

// The texts of this file, in their own translation context.
struct NoticeLookTexts {
    // Gives this plain struct a static tr(). The context is part of the lookup key, so changing it
    // leaves existing translations unmatched.
    Q_DECLARE_TR_FUNCTIONS(corvane::UpdateNotice)
};

} // namespace

NoticeLook noticeLook(const UpdatePhase &phase)
{
    using Kind = UpdatePhase::Kind;
    using Shape = NoticeLook::Shape;
    using Tint = NoticeLook::Tint;
    // Guarded because idle, checking, upToDate and failed phases may carry no release.
    const QString version = phase.release ? phase.release->version : QString();
    switch (phase.kind) {
    case Kind::idle: return {};
    case Kind::checking:
        return {Shape::line, {}, Tint::secondary, NoticeLookTexts::tr("Buscando actualizaciones…"), {}, true};
    case Kind::upToDate:
        return {Shape::line,
                QStringLiteral("checkmark.circle"),
                Tint::ready,
                NoticeLookTexts::tr("Tienes la versión más reciente"),
                {}};
    case Kind::available:
        return {Shape::row, QStringLiteral("arrow.down.circle"), Tint::accent,
                NoticeLookTexts::tr("Corvane %1 disponible").arg(version), NoticeLookTexts::tr("Ver qué trae")};
    case Kind::downloading:
        // The values follow the struct's field order, so false must fill busy before the fraction
        // can reach progress. A fraction of 0.4 passes through unscaled.
        return {Shape::download,
                {},
                Tint::secondary,
                NoticeLookTexts::tr("Descargando Corvane %1").arg(version),
                {},
                false,
                phase.fraction.value_or(0.0)};
    case Kind::verifying:
        return {Shape::line, {},  Tint::secondary, NoticeLookTexts::tr("Verificando Corvane %1…").arg(version),
                {},          true};
    case Kind::ready:
        // Urgency changes the symbol, tint and subtitle; the title is the same either way.
        if (phase.release->critical)
            return {Shape::row, QStringLiteral("exclamationmark.arrow.circlepath"), Tint::danger,
                    NoticeLookTexts::tr("Corvane %1 lista").arg(version),
                    NoticeLookTexts::tr("Corrige un error importante")};
        return {Shape::row, QStringLiteral("arrow.triangle.2.circlepath"), Tint::accent,
                NoticeLookTexts::tr("Corvane %1 lista").arg(version), NoticeLookTexts::tr("Se usa cuando reinicies")};
    case Kind::restarting:
        return {Shape::line, {}, Tint::secondary, NoticeLookTexts::tr("Instalando Corvane %1…").arg(version), {}, true};
    // The message arrives ready to show, so it is not translated again.
    case Kind::failed: return {Shape::line, QStringLiteral("exclamationmark.circle"), Tint::danger, phase.message, {}};
    }
    return {};
}

QString readySubtitle(const Release &release)
{
    return release.critical ? NoticeLookTexts::tr("Corrige un error importante. Conviene instalarla pronto.")
                            : NoticeLookTexts::tr("Ya está instalada; la usarás la próxima vez que abras Corvane.");
}

QString restartStops(int agents)
{
    if (agents <= 0)
        return {};
    // One agent needs its own sentence, since the pronoun changes along with the noun:
    // "reanudarlo" against "reanudarlos".
    if (agents == 1)
        return NoticeLookTexts::tr("Reiniciar detiene 1 agente. Después podrás reanudarlo.");
    return NoticeLookTexts::tr("Reiniciar detiene %1 agentes. Después podrás reanudarlos.").arg(agents);
}

} // namespace corvane
