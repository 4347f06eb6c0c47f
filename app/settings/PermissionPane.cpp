/*
 * Shows each listed permission with its current state, and offers a button that starts the
 * desktop's settings program. The states come from SystemAccess: when it signals a change, each
 * label asks again for its own permission and resets its text and tone. The rows and the button
 * come from static functions, so another view can use them without making a pane.
 */
#include "settings/PermissionPane.h"

#include "settings/PermissionState.h"
#include "settings/SystemAccess.h"
#include "ui/PillButton.h"
#include "ui/SettingsBlocks.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QHBoxLayout>
#include <QProcess>
#include <QVBoxLayout>

namespace corvane {

namespace {

// A permission's state, redrawn whenever the desktop is read again.
QWidget *stateLabel(Permission permission, SystemAccess &access)
{
    auto *label = new ToneLabel({}, TextSize::body, QFont::Medium);
    label->setObjectName(QStringLiteral("state"));
    // Two outcomes are drawn: granted, and anything else as not available. Text and tone are set
    // together so they cannot disagree.
    const auto show = [label, permission, &access] {
        const bool granted = access.state(permission) == PermissionState::granted;
        label->setText(granted ? QObject::tr("Permitido") : QObject::tr("No disponible"));
        label->setTone(granted ? Theme::ready : Theme::danger);
    };
    // The first call fills the label, which is created empty; later ones come from the signal.
    // With the label as context object, the connection ends when the label is deleted.
    show();
    QObject::connect(&access, &SystemAccess::changed, label, show);
    return label;
}

} // namespace

PermissionPane::PermissionPane(QWidget *parent) : PermissionPane(SystemAccess::shared(), parent)
{
}

PermissionPane::PermissionPane(SystemAccess &access, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    column->addWidget(rows(access, tr("Lo que el escritorio permite")));
    // With no settings program the pointer is null and no layout row is added, so the column has
    // no empty gap at its end. The stretch keeps the button at its own width.
    if (QPushButton *open = systemSettingsButton()) {
        auto *row = new QHBoxLayout;
        row->addWidget(open);
        row->addStretch(1);
        column->addLayout(row);
    }
}

SettingsGroup *PermissionPane::rows(SystemAccess &access, const QString &title)
{
    auto *group = new SettingsGroup(
        title, tr("En Linux no se pide permiso: cada uno está disponible cuando el servicio que lo da lo está."));
    group->addItem(new SettingsRow(tr("Notificaciones"), tr("Un servidor de avisos responde en la sesión"),
                                   QStringLiteral("bell"), stateLabel(Permission::notifications, access)));
    // There is no separate microphone row: permissionState() denies dictation when there is no
    // audio input, so this state covers the device and the language.
    group->addItem(new SettingsRow(tr("Micrófono y dictado"),
                                   tr("Solo para dictar órdenes, en este equipo. Hace falta una entrada de audio y "
                                      "un idioma de dictado que se reconozca aquí."),
                                   QStringLiteral("mic"), stateLabel(Permission::dictation, access)));
    return group;
}

// The program is looked up once, when the button is made, and its path is copied into the click
// handler. The button has no parent yet, so the caller must place it in a layout or own it.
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
