#pragma once

#include "link/Observation.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace corvane {

class Store;

// Everything about one provider account: who it is, its usage against each limit
// and when that renews, the agents on it (with a move to another account), its
// recent tokens, and refresh, sign-in and removal. Built afresh from each snapshot.
// The sidebar shows it in a popover, the settings window as the cards of its accounts.
class AccountDetail : public QWidget {
    Q_OBJECT
public:
    // `width`: fixed, as in the sidebar's popover; none fills what it is given.
    AccountDetail(Store &store, QString accountID, std::optional<int> width, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    // A renewal line ("Se renueva en 2 h") that moves with the time while shown.
    QLabel *renewalLine(std::optional<double> resetsAt, qreal pointSize, const QColor &color);

    Store &m_store;
    QString m_accountID;
    std::optional<int> m_width;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    UpdateTracker m_tracker;
};

} // namespace corvane
