#pragma once

#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace corvane::platform {

// Keys of remote runners, one secret per server, keyed by the server's id.
// Every operation reports its failure as a text so a caller never mistakes a
// lost key for a saved one: the cause in the user's words ("el llavero del
// sistema no respondió"), for the caller to put after what failed.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // The key saved for the server, or none (missing, unreadable or not UTF-8).
    virtual QCoro::Task<std::optional<QString>> token(QUuid server) = 0;
    // Replaces the server's key. Gives the failure's text, or none on success.
    virtual QCoro::Task<std::optional<QString>> save(QString key, QUuid server) = 0;
    // Forgets the server's key; a key that was not there is no failure.
    virtual QCoro::Task<std::optional<QString>> remove(QUuid server) = 0;

    // The account name of a server's secret: its id as upper-case UUID text.
    static QString account(const QUuid &server);
};

// The desktop's secret service through QtKeychain, with the insecure
// plain-file fallback turned off: a desktop without a secret service fails
// loudly instead of writing keys to disk in clear.
class Keychain final : public SecretStore {
public:
    static constexpr auto service = "org.corvane.servers";

    // How long an operation waits for the keyring: a locked one may wait for ever on an unlock
    // prompt nobody sees. Shortened by tests.
    std::chrono::milliseconds bound{std::chrono::seconds(30)};

    QCoro::Task<std::optional<QString>> token(QUuid server) override;
    QCoro::Task<std::optional<QString>> save(QString key, QUuid server) override;
    QCoro::Task<std::optional<QString>> remove(QUuid server) override;
};

} // namespace corvane::platform
