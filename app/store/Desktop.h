#pragma once

#include "link/ConfirmRequest.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace corvane {

class CanvasHost;

// What the Store needs of the application's windows and of the desktop. The
// real one works on the Qt application; tests use a scripted one.
class Desktop {
public:
    virtual ~Desktop() = default;

    // The application is the active one (one of its windows has the focus).
    virtual bool isActive() const = 0;
    // Brings the application to the front.
    virtual void activate() = 0;
    virtual void beep() = 0;
    // Opens an http or https address in the default browser.
    virtual void openUrl(const QUrl &url) = 0;
    // Shows a folder of this machine selected in the file manager.
    virtual void showInFileManager(const QString &path) = 0;

    // Whether a confirmation can be shown inside the board's window: the board
    // is in a visible window that has no sheet of its own and is the main window.
    virtual bool canShowSheet(const CanvasHost *canvas) const = 0;
    // A confirmation outside the board, in front of the window in front: the message and the
    // facts, the action, the other choice when there is one, and "Cancelar"; true only for the
    // action. The other choice runs its own step and answers false. It closes unanswered (false)
    // once `holds` (see ConfirmRequest::holds) no longer does.
    virtual QCoro::Task<bool> alert(QString title, QString message, std::vector<ConfirmRequest::Fact> facts,
                                    QString action, bool destructive, std::optional<ConfirmRequest::Other> other,
                                    std::function<bool()> holds) = 0;
    // The rename prompt: the typed name, or none when cancelled or once `holds` no longer does.
    virtual QCoro::Task<std::optional<QString>> askName(QString title, QString text, QString current,
                                                        std::function<bool()> holds) = 0;
    // Registers an undo step with the main window, when it has an undo stack.
    virtual void registerUndo(const QString &name, std::function<void()> undo) = 0;
};

} // namespace corvane
