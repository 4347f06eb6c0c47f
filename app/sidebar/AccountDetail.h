#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace corvane {

class Follow;
class Store;

// Everything about one provider account: who it is, its usage against each limit
// and when that renews, the agents on it (with a move to another account), its
// recent tokens, and refresh, sign-in and removal. Built afresh from each snapshot.
class AccountDetail : public QWidget {
    Q_OBJECT
public:
    // `width`: fixed, as in the sidebar's popover; none fills what it is given.
    AccountDetail(Store &store, QString accountID, std::optional<int> width, QWidget *parent = nullptr);

private:
    void rebuild();

    Store &m_store;
    QString m_accountID;
    QVBoxLayout *m_column;
    Follow *m_follow;
};

} // namespace corvane
