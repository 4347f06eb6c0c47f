#pragma once

#include "link/Account.h"

#include <QWidget>

#include <optional>

namespace corvane {

// The round badge of a provider account: the account's colour (grey when it
// has none or it does not read) with the first letter of its label in white.
class AccountBadge : public QWidget {
    Q_OBJECT
public:
    AccountBadge(const std::optional<Account> &account, qreal size, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    QString letter() const { return m_letter; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    QString m_letter;
    qreal m_size;
};

} // namespace corvane
