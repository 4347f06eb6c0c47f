#pragma once

#include "shell/QuitCheck.h"

#include <QObject>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace corvane {

class AwakeService;
class Store;
class UpdateDriver;

// Starts the application's services in their fixed order, asks before a quit
// would stop agents of this computer, and stops the local runner at the end.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // Shows the question before quitting; true means quit.
    using Ask = std::function<bool(const QuitQuestion &)>;

    AppDelegate(Store &store, UpdateDriver &updates, AwakeService &awake, QObject *parent = nullptr);

    // Replace the application-modal question and the quit itself (tests answer and record them).
    void setAsk(Ask ask) { m_ask = std::move(ask); }
    void setQuit(std::function<void()> quit) { m_quit = std::move(quit); }

    // Migrates the layout setting, applies the appearance, installs the title-bar
    // behaviour, starts updates and keep-awake, then connects the Store.
    void launch();

    // The quit check: true when the application may quit now.
    QCoro::Task<bool> shouldQuit();
    // Runs the quit check and quits when it allows; `cancelled` runs otherwise.
    void requestQuit(std::function<void()> cancelled = {});

    // Stops this computer's runner: a terminate request, a bounded wait, then a kill.
    void terminate();

private:
    bool ask(std::optional<int> active);

    Store &m_store;
    UpdateDriver &m_updates;
    AwakeService &m_awake;
    Ask m_ask;
    std::function<void()> m_quit;
    bool m_checking = false;
};

// The application-modal question with "Salir" (default) and "Cancelar".
bool askBeforeQuitting(const QuitQuestion &question);

} // namespace corvane
