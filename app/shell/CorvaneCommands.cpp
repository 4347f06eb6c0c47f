/*
 * Builds the main window's menu bar and the few commands other parts share with it. Each fill
 * function adds actions whose lambdas call the Store, the CorvaneApp or, through onCanvas, the
 * board's canvas. Once the menus are full, addTerminalAlternates walks the whole bar and widens
 * the shortcuts with the keys that withTerminalAlternates works out. The actions hold the store,
 * the app and the undo stack by reference, so all three must outlive the bar.
 */
#include "shell/CorvaneCommands.h"

#include "awake/Awake.h"
#include "awake/AwakeMenuSection.h"
#include "platform/Paths.h"
#include "shell/AgentMenu.h"
#include "shell/AppDelegate.h"
#include "shell/CorvaneApp.h"
#include "shell/Support.h"
#include "store/Desktop.h"
#include "store/MakerSite.h"
#include "store/Store.h"
#include "ui/Keys.h"
#include "ui/Labels.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUndoStack>
#include <QUrl>

namespace corvane {

namespace {

// The texts of this file, in their own translation context.
struct CorvaneCommandsTexts {
    // Gives the free functions here a static tr(). The context name must stay equal to the literal
    // passed to QCoreApplication::translate in the help menu, or that text loses its translation.
    Q_DECLARE_TR_FUNCTIONS(CorvaneCommands)
};

// Runs a board command on the canvas, after showing the board.
void onCanvas(Store &store, const std::function<void(CanvasHost &)> &body)
{
    // Does nothing further when the store has no canvas. The closure holds `body` by reference, so
    // it relies on being run before this function returns.
    store.onBoard([&store, &body] {
        if (CanvasHost *canvas = store.canvas())
            body(*canvas);
    });
}

void fillApplicationMenu(QMenu *menu, Store &, CorvaneApp &app)
{
    menu->addAction(CorvaneCommandsTexts::tr("Acerca de Corvane"), menu,
                    [&app] { app.openWindow(QStringLiteral("about")); });
    menu->addAction(CorvaneCommandsTexts::tr("Buscar actualizaciones…"), menu, [&app] {
        app.openWindow(QStringLiteral("main"));
        app.updates().check();
    });
    menu->addSeparator();
    menu->addAction(CorvaneCommandsTexts::tr("Ajustes…"), QKeySequence(Qt::CTRL | Qt::Key_Comma), menu,
                    [&app] { app.openSettings(); });
    menu->addSeparator();
    // Asks the delegate rather than quitting the application directly, so that the quit question
    // gets its turn. No callback is passed for a user who stays, as the windows are still there.
    menu->addAction(CorvaneCommandsTexts::tr("Salir"), QKeySequence(Qt::CTRL | Qt::Key_Q), menu,
                    [&app] { app.delegate().requestQuit(); });
}

void fillFileMenu(QMenu *menu, Store &store)
{
    menu->addAction(CorvaneCommandsTexts::tr("Nuevo agente…"), QKeySequence(Qt::CTRL | Qt::Key_N), menu,
                    [&store] { store.setNewAgent(NewAgentRequest{}); });
    menu->addAction(CorvaneCommandsTexts::tr("Nueva terminal…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), menu,
                    [&store] { store.setNewAgent(terminalRequest()); });
    menu->addAction(CorvaneCommandsTexts::tr("Agregar proyecto…"), QKeySequence(Qt::CTRL | Qt::Key_O), menu,
                    [&store] { store.pickProject(); });
    menu->addAction(CorvaneCommandsTexts::tr("Importar proyectos…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
                    menu, [&store] { store.setWelcome(true); });
}

// The undo action stays enabled with an empty stack and beeps instead.
void fillEditMenu(QMenu *menu, Store &store, QUndoStack &undo)
{
    // Named after the step it takes back, as desktop applications name it.
    QAction *undoing = menu->addAction(CorvaneCommandsTexts::tr("Deshacer"), QKeySequence(Qt::CTRL | Qt::Key_Z), menu,
                                       [&store, &undo] {
                                           if (undo.canUndo())
                                               undo.undo();
                                           else
                                               store.services().desktop->beep();
                                       });
    // The text changes only with this signal, so the action reads plain "Deshacer" until the first
    // step is pushed. A step named "Mover" gives "Deshacer Mover"; an empty name, as when nothing
    // is left to undo, brings the plain text back. With the action as context, the connection ends
    // when the action is deleted.
    QObject::connect(&undo, &QUndoStack::undoTextChanged, undoing, [undoing](const QString &step) {
        undoing->setText(step.isEmpty() ? CorvaneCommandsTexts::tr("Deshacer")
                                        : CorvaneCommandsTexts::tr("Deshacer %1").arg(Labels::menuText(step)));
    });
}

void fillViewMenu(QMenu *menu, Store &store)
{
    // Created without a text: the tracker below names it at once and again whenever the sidebar
    // state read by sidebarCommandName changes.
    QAction *sidebar = menu->addAction(QString(), sidebarShortcut(), menu, [&store] { store.toggleSidebar(); });
    auto *naming = new UpdateTracker(sidebar);
    naming->setUpdate([sidebar, &store] { sidebar->setText(sidebarCommandName(store)); });
    naming->track();
    menu->addSeparator();
    // Both "+" and "=" zoom in, since "+" needs Shift on most keyboards.
    QAction *zoomIn = menu->addAction(CorvaneCommandsTexts::tr("Acercar"), menu, [&store] {
        // The steps of zooming in and out are reciprocal, 1.25 × 0.8 = 1, so one of each leads
        // from 100 % to 125 % and back to 100 %.
        onCanvas(store, [](CanvasHost &canvas) { canvas.zoom(canvas.magnification() * 1.25); });
    });
    // The first sequence is the primary one, which the menu displays.
    zoomIn->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    menu->addAction(CorvaneCommandsTexts::tr("Alejar"), QKeySequence(Qt::CTRL | Qt::Key_Minus), menu, [&store] {
        onCanvas(store, [](CanvasHost &canvas) { canvas.zoom(canvas.magnification() * 0.8); });
    });
    menu->addAction(CorvaneCommandsTexts::tr("Tamaño real"), QKeySequence(Qt::CTRL | Qt::Key_1), menu, [&store] {
        // The selected agent is read when the command runs, not when the menu is built.
        onCanvas(store, [&store](CanvasHost &canvas) { canvas.actualSize(store.selectedAgentID()); });
    });
    menu->addAction(CorvaneCommandsTexts::tr("Ver todo"), QKeySequence(Qt::CTRL | Qt::Key_0), menu,
                    [&store] { store.toggleOverview(); });
    menu->addAction(CorvaneCommandsTexts::tr("Encuadrar el tablero"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_0),
                    menu, [&store] { onCanvas(store, [](CanvasHost &canvas) { canvas.fit(true); }); });
    menu->addSeparator();
    fillOrganizeMenu(menu->addMenu(CorvaneCommandsTexts::tr("Organizar")), store);
    fillCardSizeMenu(menu->addMenu(CorvaneCommandsTexts::tr("Tamaño de las tarjetas")), store);
    menu->addAction(CorvaneCommandsTexts::tr("Ordenar ahora"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L), menu,
                    [&store] { onCanvas(store, [](CanvasHost &canvas) { canvas.arrange(); }); });
    menu->addSeparator();
    // The empty body is enough, since onBoard itself brings the board up.
    menu->addAction(CorvaneCommandsTexts::tr("Tablero"), menu, [&store] { store.onBoard([] {}); });
    menu->addAction(CorvaneCommandsTexts::tr("Te esperan"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), menu,
                    [&store] { store.setPage(Page::inbox); });
    menu->addAction(CorvaneCommandsTexts::tr("Siguiente pendiente"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E), menu,
                    [&store] { store.nextPending(); });
    menu->addAction(CorvaneCommandsTexts::tr("Actividad"), menu, [&store] { store.setPage(Page::activity); });
    menu->addAction(CorvaneCommandsTexts::tr("Conversaciones"), menu, [&store] { store.setPage(Page::sessions); });
    menu->addAction(CorvaneCommandsTexts::tr("Programadas"), menu, [&store] { store.setPage(Page::routines); });
    // Without an Awake for this store, the separator and the submenu are left out altogether.
    if (auto *awake = Awake::of(store)) {
        menu->addSeparator();
        QMenu *awakeMenu = menu->addMenu(CorvaneCommandsTexts::tr("Mantener despierto"));
        new AwakeMenuSection(awakeMenu, *awake, false);
    }
}

void fillHelpMenu(QMenu *menu, Store &store)
{
    menu->addAction(CorvaneCommandsTexts::tr("Ayuda de Corvane"), menu,
                    [&store] { store.services().desktop->openUrl(makerSite(QStringLiteral("ayuda"))); });
    menu->addAction(CorvaneCommandsTexts::tr("Atajos de teclado"), QKeySequence(Qt::CTRL | Qt::Key_Slash), menu,
                    [&store] { store.setShortcuts(true); });
    menu->addAction(CorvaneCommandsTexts::tr("Novedades"), menu,
                    [&store] { store.services().desktop->openUrl(makerSite(QStringLiteral("novedades"))); });
    menu->addSeparator();
    menu->addAction(CorvaneCommandsTexts::tr("Copiar diagnóstico"), menu, [&store] {
        // Replaces every type on the clipboard with the report alone.
        auto *data = new QMimeData;
        data->setText(diagnosticsReport(store));
        // The clipboard takes ownership of the data, so it must not be deleted here.
        QGuiApplication::clipboard()->setMimeData(data);
    });
    menu->addAction(CorvaneCommandsTexts::tr("Mostrar el registro"), menu, [&store] {
        // absolutePath() below gives the folder without the file name. The check is on the file
        // itself, so a missing log beeps even when its folder exists.
        const QFileInfo log(platform::Paths::runnerLog());
        if (!log.exists()) {
            store.services().desktop->beep();
            return;
        }
        // File managers differ in how they select a file; opening its folder works everywhere.
        QDesktopServices::openUrl(QUrl::fromLocalFile(log.absolutePath()));
    });
    menu->addSeparator();
    menu->addAction(CorvaneCommandsTexts::tr("Términos de uso"), menu,
                    [] { openDocument(QStringLiteral("Terminos")); });
    // The document's name is itself translated, so each translation must match the base name of a
    // shipped .txt file; otherwise openDocument falls back to the site.
    menu->addAction(CorvaneCommandsTexts::tr("Avisos de terceros"), menu,
                    [] { openDocument(QCoreApplication::translate("CorvaneCommands", "Avisos de terceros")); });
}

// Gives every command of the bar its Ctrl+Shift alternate where it has one.
void addTerminalAlternates(QMenuBar *bar)
{
    QList<QAction *> actions;
    // A std::function rather than a plain lambda, because it calls itself for submenus. An action
    // that opens a submenu is descended into and not collected, and actions without a shortcut are
    // passed over.
    const std::function<void(QMenu *)> collect = [&](QMenu *menu) {
        for (QAction *action : menu->actions()) {
            if (action->menu())
                collect(action->menu());
            else if (!action->shortcut().isEmpty())
                actions.append(action);
        }
    };
    for (QAction *top : bar->actions())
        if (top->menu())
            collect(top->menu());
    // Flattened to one entry per key, not per action: zooming in contributes two, Ctrl++ and
    // Ctrl+=. The second loop must visit the actions in this same order, as `next` is all that
    // ties a result to its action.
    QList<QKeySequence> primaries;
    for (QAction *action : actions)
        primaries.append(action->shortcuts());
    const QList<QList<QKeySequence>> keys = withTerminalAlternates(primaries);
    qsizetype next = 0;
    for (QAction *action : actions) {
        QList<QKeySequence> all;
        for (qsizetype i = 0; i < action->shortcuts().size(); ++i)
            all.append(keys[next++]);
        // Set only after the inner loop, which counts the action's shortcuts as it goes; setting
        // them earlier would shift `next` for every later action.
        action->setShortcuts(all);
    }
}

} // namespace

QList<QList<QKeySequence>> withTerminalAlternates(const QList<QKeySequence> &primaries)
{
    QList<QList<QKeySequence>> result;
    for (const QKeySequence &primary : primaries) {
        QList<QKeySequence> keys{primary};
        const QKeySequence alternate = inTerminal(primary);
        // An unchanged sequence means the key has no alternate. The search covers the primaries of
        // all commands, later ones included: if Ctrl+N had the alternate Ctrl+Shift+N, it would go
        // without, because "Nueva terminal…" owns that key.
        if (alternate != primary && !primaries.contains(alternate))
            keys.append(alternate);
        result.append(keys);
    }
    return result;
}

QString sidebarCommandName(const Store &store)
{
    // Only detailOnly counts as hidden; any other visibility offers to hide the sidebar.
    return store.sidebar.get() == SidebarVisibility::detailOnly ? CorvaneCommandsTexts::tr("Mostrar barra lateral")
                                                                : CorvaneCommandsTexts::tr("Ocultar barra lateral");
}

QKeySequence sidebarShortcut()
{
    return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S);
}

void openDocument(const QString &name)
{
    // Documents ship in share/corvane beside the executable's bin folder.
    const QDir share(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/corvane"));
    // "Terminos" becomes ../share/corvane/Terminos.txt, seen from the executable's folder.
    const QString path = share.filePath(name + QStringLiteral(".txt"));
    QDesktopServices::openUrl(QFileInfo::exists(path) ? QUrl::fromLocalFile(path) : makerSite());
}

void fillMenuBar(QMenuBar *bar, Store &store, CorvaneApp &app, QUndoStack &undo)
{
    fillApplicationMenu(bar->addMenu(QStringLiteral("Corvane")), store, app);
    fillFileMenu(bar->addMenu(CorvaneCommandsTexts::tr("Archivo")), store);
    fillEditMenu(bar->addMenu(CorvaneCommandsTexts::tr("Editar")), store, undo);
    fillAgentMenu(bar->addMenu(CorvaneCommandsTexts::tr("Agente")), store);
    fillViewMenu(bar->addMenu(CorvaneCommandsTexts::tr("Ver")), store);
    fillHelpMenu(bar->addMenu(CorvaneCommandsTexts::tr("Ayuda")), store);
    // Has to come last: it sees only the actions already in the bar, and a menu filled later would
    // get no alternates and could clash with those given out.
    addTerminalAlternates(bar);
}

} // namespace corvane
