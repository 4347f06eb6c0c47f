#pragma once

#include "link/Account.h"

#include <QWidget>

#include <optional>

namespace corvane {

// What the limit notice of an account says, when the account is close to a usage limit.
struct LimitLook {
    enum class Level { near, close, reached }; // 80 %, 95 %, 100 % and more

    Level level = Level::near;
    QString name; // the account's
    int percent = 0; // of the tightest window, whole
    QString limit; // the window's name ("límite de 5 horas")
    std::optional<double> resetsAt;

    // The message with the account's name, or with `name` in its place (a shortened one).
    QString message() const { return message(name); }
    QString message(const QString &name) const;
    // "Se renueva en 2 h" at `now`; empty when the reset time is unknown or past.
    QString resets(double now = secondsNow()) const;

    friend bool operator==(const LimitLook &, const LimitLook &) = default;
};

// None for an account that is signed out or below 80 % of every window.
std::optional<LimitLook> limitLook(const Account &account, double now = secondsNow());

// One account close to its limit, in the sidebar's notice column. It has no action.
class LimitNotice : public QWidget {
    Q_OBJECT
public:
    explicit LimitNotice(const LimitLook &look, QWidget *parent = nullptr);
};

} // namespace corvane
