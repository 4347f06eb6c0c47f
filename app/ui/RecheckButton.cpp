/*
 * Runs one tool check per click and shows a spinner in place of the label until it ends.
 * setChecking() switches label, spinner and enabled state together, and recheck() calls it before
 * its first wait, so a second click finds the button busy.
 */
#include "ui/RecheckButton.h"

#include "link/Guarded.h"
#include "store/Store.h"

#include <QProgressBar>

#include <qcoro/qcorotimer.h>

namespace corvane {

std::chrono::milliseconds RecheckButton::pause{1000};

RecheckButton::RecheckButton(Store &store, bool compact, QWidget *parent)
    : PillButton(tr("Volver a revisar"), PillButton::Kind::soft, compact, parent)
    , m_store(store)
    , m_spinner(new QProgressBar(this))
{
    // An empty range makes the bar a busy indicator without a percentage.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(compact ? 28 : 36, 4);
    m_spinner->hide();
    connect(this, &QPushButton::clicked, this, [this] { recheck(); });
}

void RecheckButton::setChecking(bool checking)
{
    m_checking = checking;
    setEnabled(!checking);
    setMinimumWidth(checking ? width() : 0); // keeps its width while the label gives way to the spinner
    setText(checking ? QString() : tr("Volver a revisar"));
    // Centred at each change, since the button may have been resized since the last one.
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    m_spinner->setVisible(checking);
}

QCoro::Task<> RecheckButton::recheck()
{
    if (m_checking)
        co_return;
    setChecking(true);
    co_await guarded(this, m_store.recheckTools());
    co_await guarded(this, QCoro::sleepFor(pause));
    setChecking(false);
}

} // namespace corvane
