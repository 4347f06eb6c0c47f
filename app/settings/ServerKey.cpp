#include "settings/ServerKey.h"

#include "link/Endpoint.h"
#include "link/Guarded.h"
#include "link/RunnerError.h"
#include "platform/Keychain.h"

#include <QCoreApplication>

namespace corvane::ServerKey {

QCoro::Task<std::optional<QString>> testAndKeep(const QObject *owner, std::shared_ptr<platform::SecretStore> secrets,
                                                QUrl address, QString key, QUuid server)
{
    try {
        // Named, not temporaries of the awaited expression: the compiler mishandles those across a suspension.
        const Endpoint runner(address, key);
        QCoro::Task<QJsonObject> probe = runner.call(QByteArrayLiteral("GET"), QStringLiteral("api/state"));
        co_await guarded(owner, std::move(probe));
    } catch (const std::exception &error) {
        co_return QCoreApplication::translate("ServerSettings", "No se pudo conectar: %1").arg(userMessage(error));
    }
    QCoro::Task<std::optional<QString>> saving = secrets->save(key, server);
    const std::optional<QString> keyFailure = co_await guarded(owner, std::move(saving));
    // Without its key the server could not be reached later: the caller keeps nothing.
    if (keyFailure)
        co_return QCoreApplication::translate("ServerSettings", "No se pudo guardar la clave en el llavero: %1.")
            .arg(*keyFailure);
    co_return std::nullopt;
}

} // namespace corvane::ServerKey
