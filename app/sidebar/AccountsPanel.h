#pragma once

#include "link/Account.h"
#include "ui/HoverButton.h"

#include <QWidget>

#include <optional>

class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace corvane {

class Follow;
class Store;

// One account in the panel: its badge, name and provider, and how close it is to
// its tightest limit. A click opens its detail.
class AccountRow : public HoverButton {
    Q_OBJECT
public:
    AccountRow(Account account, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // How wide the painted status is.
    qreal statusWidth() const;

    Account m_account;
};

// The form that adds an account: a provider and a name.
class NewAccountForm : public QWidget {
    Q_OBJECT
public:
    explicit NewAccountForm(Store &store, QWidget *parent = nullptr);
    // Sends the account when the trimmed name is not empty; gives whether it did.
    bool save();

signals:
    void done();

private:
    Store &m_store;
    Account::Provider m_provider = Account::Provider::claude;
    QLineEdit *m_label;
    QPushButton *m_add;
};

// The last section of the sidebar: the "Cuentas" header with its add button and one
// row per account of the snapshot, in the runner's order.
class AccountsPanel : public QWidget {
    Q_OBJECT
public:
    explicit AccountsPanel(Store &store, QWidget *parent = nullptr);

signals:
    void popoverOpened(QWidget *popover);

private:
    void rebuild();
    void openDetail(const QString &accountID, QWidget *row);
    void openNewAccount(QWidget *anchor);

    Store &m_store;
    QVBoxLayout *m_rows;
    QToolButton *m_add;
    // The accounts the rows show; none before the first rows.
    std::optional<QList<Account>> m_shown;
    Follow *m_follow;
};

} // namespace corvane
