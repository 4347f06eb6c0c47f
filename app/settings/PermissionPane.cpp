#include "settings/PermissionPane.h"

#include "settings/PermissionState.h"
#include "ui/PillButton.h"
#include "ui/SettingsBlocks.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QHBoxLayout>
#include <QProcess>
#include <QVBoxLayout>

namespace corvane {

namespace {

QWidget *stateLabel(PermissionState state)
{
    const bool granted = state == PermissionState::granted;
    auto *label = new ToneLabel(granted ? QObject::tr("Permitido") : QObject::tr("No disponible"), TextSize::body,
                                QFont::Medium, granted ? Theme::ready : Theme::danger);
    label->setObjectName(QStringLiteral("state"));
    return label;
}

} // namespace

PermissionPane::PermissionPane(QWidget *parent) : PermissionPane(PermissionFacts::probe(), parent)
{
}

PermissionPane::PermissionPane(const PermissionFacts &facts, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    column->addWidget(rows(facts, tr("Lo que el escritorio permite")));
    if (QPushButton *open = systemSettingsButton()) {
        auto *row = new QHBoxLayout;
        row->addWidget(open);
        row->addStretch(1);
        column->addLayout(row);
    }
}

SettingsGroup *PermissionPane::rows(const PermissionFacts &facts, const QString &title)
{
    auto *group = new SettingsGroup(
        title, tr("En Linux no se pide permiso: cada uno está disponible cuando el servicio que lo da lo está."));
    group->addItem(new SettingsRow(tr("Notificaciones"), tr("Un servidor de avisos responde en la sesión"),
                                   QStringLiteral("bell"),
                                   stateLabel(permissionState(Permission::notifications, facts))));
    group->addItem(new SettingsRow(tr("Micrófono y dictado"),
                                   tr("Solo para dictar órdenes, en este equipo. Hace falta una entrada de audio y "
                                      "un idioma de dictado que se reconozca aquí."),
                                   QStringLiteral("mic"), stateLabel(permissionState(Permission::dictation, facts))));
    return group;
}

QPushButton *PermissionPane::systemSettingsButton()
{
    const std::optional<QString> program = desktopSettingsProgram();
    if (!program)
        return nullptr;
    auto *open = new PillButton(tr("Abrir la configuración del sistema"), PillButton::Kind::soft);
    open->setObjectName(QStringLiteral("openSystemSettings"));
    // Started directly, never through a shell.
    connect(open, &QPushButton::clicked, open, [path = *program] { QProcess::startDetached(path, {}); });
    return open;
}

} // namespace corvane
