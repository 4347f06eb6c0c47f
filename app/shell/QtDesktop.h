#pragma once

#include "store/Desktop.h"

#include <QPointer>
#include <QUndoStack>

namespace corvane {

// The Desktop of the running Qt application: its windows, alerts and the
// system's browser.
class QtDesktop final : public Desktop {
public:
    // The main window's undo stack, while that window exists.
    void setUndoStack(QUndoStack *stack) { m_undo = stack; }

    bool isActive() const override;
    void activate() override;
    void beep() override;
    void openUrl(const QUrl &url) override;
    void showInFileManager(const QString &path) override;
    bool canShowSheet(const CanvasHost *canvas) const override;
    QCoro::Task<bool> alert(QString title, QString message, std::vector<ConfirmRequest::Fact> facts, QString action,
                            bool destructive, std::optional<ConfirmRequest::Other> other,
                            std::function<bool()> holds) override;
    QCoro::Task<std::optional<QString>> askName(QString title, QString text, QString current,
                                                std::function<bool()> holds) override;
    void registerUndo(const QString &name, std::function<void()> undo) override;

private:
    QPointer<QUndoStack> m_undo;
};

} // namespace corvane
