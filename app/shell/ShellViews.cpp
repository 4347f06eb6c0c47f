#include "shell/ShellViews.h"

#include "shell/ActivityView.h"
#include "shell/EmptyState.h"
#include "shell/InboxPage.h"
#include "shell/Pages.h"
#include "store/Store.h"
#include "ui/ConfirmSheet.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane {

namespace {

// A quiet label where a view of a later subsystem will stand.
QWidget *standInView(const QString &title, QWidget *parent)
{
    auto *label = new QLabel(title, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    label->setEnabled(false);
    return label;
}

QDialog *standInSheet(const QString &title, QWidget *parent)
{
    auto *sheet = new QDialog(parent);
    sheet->setWindowTitle(title);
    sheet->setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(sheet);
    auto *label = new QLabel(title, sheet);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, sheet);
    QObject::connect(buttons, &QDialogButtonBox::rejected, sheet, &QDialog::reject);
    layout->addWidget(buttons);
    return sheet;
}

QString tr(const char *text)
{
    return QCoreApplication::translate("ShellViews", text);
}

} // namespace

ShellViews ShellViews::built()
{
    ShellViews views;
    views.sidebar = [](Store &, QWidget *parent) { return standInView(QString(), parent); };
    views.canvas = [](Store &, QWidget *parent) { return standInView(QString(), parent); };
    views.emptyBoard = [](Store &store, QWidget *parent) { return new EmptyState(store, parent); };
    views.inbox = [](Store &store, QWidget *parent) { return new InboxPage(store, parent); };
    views.activity = [](Store &store, QWidget *parent) { return new ActivityView(store, parent); };
    views.sessions = [](Store &, QWidget *parent) { return standInView(pageName(Page::sessions), parent); };
    views.routines = [](Store &, QWidget *parent) { return standInView(pageName(Page::routines), parent); };
    views.settings = [](Store &, QWidget *parent) { return standInView(tr("Ajustes"), parent); };
    views.sheets.set<NewAgentRequest>([](Store &, const NewAgentRequest &request, QWidget *parent) {
        return standInSheet(request.kind == Agent::Kind::shell ? tr("Nueva terminal") : tr("Nuevo agente"), parent);
    });
    views.sheets.set<ConfirmRequest>(
        [](Store &, const ConfirmRequest &request, QWidget *parent) { return new ConfirmSheet(request, parent); });
    views.sheets.set<LoginRequest>(
        [](Store &, const LoginRequest &, QWidget *parent) { return standInSheet(tr("Iniciar sesión"), parent); });
    views.sheets.set<RoutineRequest>([](Store &, const RoutineRequest &, QWidget *parent) {
        return standInSheet(tr("Programar una tarea"), parent);
    });
    views.sheets.set<RemoteFolderRequest>([](Store &, const RemoteFolderRequest &, QWidget *parent) {
        return standInSheet(tr("Agregar proyecto"), parent);
    });
    views.sheets.set<AccessIntroRequest>(
        [](Store &, const AccessIntroRequest &, QWidget *parent) { return standInSheet(tr("Permisos"), parent); });
    views.sheets.set<WelcomeRequest>([](Store &, const WelcomeRequest &, QWidget *parent) {
        return standInSheet(tr("Importar proyectos"), parent);
    });
    views.sheets.set<LayoutGuideRequest>([](Store &, const LayoutGuideRequest &, QWidget *parent) {
        return standInSheet(tr("¿Cómo quieres ver tus proyectos?"), parent);
    });
    views.sheets.set<ShortcutsRequest>([](Store &, const ShortcutsRequest &, QWidget *parent) {
        return standInSheet(tr("Atajos de teclado"), parent);
    });
    return views;
}

} // namespace corvane
