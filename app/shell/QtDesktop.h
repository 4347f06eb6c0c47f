#pragma once

#include "store/Desktop.h"

class QUndoStack;

namespace corvane {

// The Desktop of the running Qt application: its windows, alerts and the
// system's browser.
class QtDesktop final : public Desktop {
public:
    // The main window's undo stack, once the window exists.
    void setUndoStack(QUndoStack *stack) { m_undo = stack; }

    bool isActive() const override;
    void activate() override;
    void beep() override;
    void openUrl(const QUrl &url) override;
    void showInFileManager(const QString &path) override;
    bool canShowSheet(const CanvasHost *canvas) const override;
    QCoro::Task<bool> alert(QString title, QString text, QString action, bool destructive) override;
    QCoro::Task<std::optional<QString>> askName(QString title, QString text, QString current) override;
    void registerUndo(const QString &name, std::function<void()> undo) override;

private:
    QUndoStack *m_undo = nullptr;
};

} // namespace corvane
