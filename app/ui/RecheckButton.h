#pragma once

#include "ui/PillButton.h"

#include <QCoroTask>

#include <chrono>

class QProgressBar;

namespace corvane {

class Store;

// "Volver a revisar": asks the runner to look for the agent tools again, and
// stays busy until a moment after its answer.
class RecheckButton : public PillButton {
    Q_OBJECT
public:
    RecheckButton(Store &store, bool compact, QWidget *parent = nullptr);

    bool checking() const { return m_checking; }

    // The pause after the runner's answer; tests shorten it.
    static std::chrono::milliseconds pause;

private:
    QCoro::Task<> recheck();
    void setChecking(bool checking);

    Store &m_store;
    bool m_checking = false;
    QProgressBar *m_spinner;
};

} // namespace corvane
