#pragma once

#include "link/ConfirmRequest.h"
#include "ui/Theme.h"

#include <QDialog>

namespace corvane {

class PillButton;

// The sheet that asks one ConfirmRequest: title, message, facts and the
// buttons "Cancelar", the action and the optional other choice. It answers
// exactly once: true for the action, false for everything else, including
// Escape, closing the window and the sheet being destroyed unanswered.
class ConfirmSheet : public QDialog {
    Q_OBJECT
public:
    // How wide the sheet is, and its texts inside its margins.
    static constexpr int kWidth = 440;
    static constexpr int kTextWidth = kWidth - 2 * Space::xxl;

    explicit ConfirmSheet(ConfirmRequest request, QWidget *parent = nullptr);
    ~ConfirmSheet() override;

    const ConfirmRequest &request() const { return m_request; }
    PillButton *actionButton() const { return m_action; }
    PillButton *cancelButton() const { return m_cancel; }
    PillButton *otherButton() const { return m_other; }

    void done(int result) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void finish(bool value);

    ConfirmRequest m_request;
    bool m_answered = false;
    PillButton *m_action = nullptr;
    PillButton *m_cancel = nullptr;
    PillButton *m_other = nullptr;
};

} // namespace corvane
