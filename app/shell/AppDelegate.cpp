#include "shell/AppDelegate.h"

#include "store/StoredChoice.h"

#include "link/Engine.h"
#include "link/Guarded.h"
#include "platform/Defaults.h"
#include "shell/CorvaneApp.h"
#include "shell/LaunchServices.h"
#include "store/BoardLayout.h"
#include "store/Store.h"
#include "ui/TitleBar.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace corvane {

AppDelegate::AppDelegate(Store &store, UpdateDriver &updates, AwakeService &awake, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_updates(updates)
    , m_awake(awake)
    , m_ask(askBeforeQuitting)
    , m_quit(&QCoreApplication::quit)
{
}

void AppDelegate::launch()
{
    BoardLayouts::migrate(m_store.defaults());
    applyAppearance(Stored::appearance().text(m_store.defaults()));
    TitleBarZoom::install();
    m_updates.start();
    m_awake.start();
    m_store.connectRunner();
}

QCoro::Task<bool> AppDelegate::shouldQuit()
{
    const Engine &engine = *m_store.services().engine;
    const QuitStep step = quitStep({
        .restarting = m_updates.restarting(),
        .runnerRunning = engine.isRunning(),
        .boardIsLocal = m_store.isLocal(),
        .working = m_store.working(),
        .waiting = m_store.waiting(),
    });
    switch (step.kind) {
    case QuitStep::Kind::quit: co_return true;
    case QuitStep::Kind::ask: co_return ask(step.active);
    case QuitStep::Kind::readLocal: {
        // An unreadable state may hide working agents: then ask without a count.
        const std::optional<Snapshot> local = co_await guarded(this, m_store.localSnapshot());
        co_return ask(local ? std::optional<int>(activeAgents(*local)) : std::nullopt);
    }
    }
    co_return true;
}

void AppDelegate::requestQuit(std::function<void()> cancelled)
{
    // A second request while the first one is asking or reading adds nothing.
    if (m_checking)
        return;
    m_checking = true;
    shouldQuit().then([this, cancelled = std::move(cancelled)](bool quit) {
        m_checking = false;
        if (quit)
            m_quit();
        else if (cancelled)
            cancelled();
    });
}

void AppDelegate::terminate()
{
    m_store.services().engine->stop();
}

bool AppDelegate::ask(std::optional<int> active)
{
    const std::optional<QuitQuestion> question = quitQuestion(active);
    return !question || m_ask(*question);
}

bool askBeforeQuitting(const QuitQuestion &question)
{
    // Over the window in front, if any, so that the desktop treats it as that window's dialog.
    QMessageBox box(QApplication::activeWindow());
    box.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(QStringLiteral("Corvane"));
    box.setText(question.message);
    box.setInformativeText(question.detail);
    // A message box takes the narrowest width its buttons allow, which cuts the sentence
    // into three short lines: let it keep its natural width (and a character's room for the
    // text layout's rounding), up to a readable measure.
    if (auto *detail = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"))) {
        const QFontMetrics metrics = detail->fontMetrics();
        detail->setMinimumWidth(std::min(metrics.horizontalAdvance(question.detail) + metrics.averageCharWidth(), 460));
    }
    QPushButton *quit = box.addButton(QCoreApplication::translate("Quit", "Salir"), QMessageBox::AcceptRole);
    box.addButton(QCoreApplication::translate("Quit", "Cancelar"), QMessageBox::RejectRole);
    box.setDefaultButton(quit);
    box.exec();
    return box.clickedButton() == quit;
}

} // namespace corvane
