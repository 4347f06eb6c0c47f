#include "shell/ShellViews.h"

#include "board/BoardView.h"
#include "board/LayoutGuideSheet.h"
#include "board/ShortcutsSheet.h"
#include "mascot/ZozevEditor.h"
#include "sheets/NewAgentLaunch.h"
#include "shell/ActivityView.h"
#include "shell/EmptyState.h"
#include "shell/InboxPage.h"
#include "shell/Pages.h"
#include "store/Store.h"
#include "ui/ConfirmSheet.h"
#include "updates/WelcomeSheet.h"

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

// A stand-in sheet titled `title` for every request of a kind.
template <typename Request>
SheetFactory<Request> standInFor(const QString &title)
{
    return [title](Store &, const Request &, QWidget *parent) { return standInSheet(title, parent); };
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
    views.canvas = [](Store &store, QWidget *parent) { return new BoardView(store, parent); };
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
    views.sheets.set(standInFor<LoginRequest>(tr("Iniciar sesión")));
    views.sheets.set(standInFor<RoutineRequest>(tr("Programar una tarea")));
    views.sheets.set(standInFor<RemoteFolderRequest>(tr("Agregar proyecto")));
    views.sheets.set(standInFor<AccessIntroRequest>(tr("Permisos")));
    views.sheets.set<WelcomeRequest>([](Store &store, const WelcomeRequest &, QWidget *parent) {
        return new WelcomeSheet(
            store,
            [&store](const QString &order, const Project &project) {
                NewAgentLaunch::quickLaunch(order, project, store);
            },
            parent);
    });
    views.sheets.set<LayoutGuideRequest>(
        [](Store &store, const LayoutGuideRequest &, QWidget *parent) { return new LayoutGuideSheet(store, parent); });
    views.sheets.set<ShortcutsRequest>(
        [](Store &, const ShortcutsRequest &, QWidget *parent) { return new ShortcutsSheet(parent); });
    views.sheets.set<ProfileRequest>([](Store &store, const ProfileRequest &request, QWidget *parent) {
        return new ZozevEditor(store, request.agentID, parent);
    });
    return views;
}

} // namespace corvane
