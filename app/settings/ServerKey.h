#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <memory>
#include <optional>

class QObject;

namespace corvane {

namespace platform {
class SecretStore;
}

// A remote runner's key, as the servers pane takes it: tried against the runner first ("GET
// api/state"), and kept in the keyring under the server's id only once the runner took it.
namespace ServerKey {

// Gives what went wrong, in the pane's words ("No se pudo conectar: …"), or none once the key is
// kept. An `owner` gone while it waits ends the task with OwnerGone, before anything is kept.
QCoro::Task<std::optional<QString>> testAndKeep(const QObject *owner, std::shared_ptr<platform::SecretStore> secrets,
                                                QUrl address, QString key, QUuid server);

} // namespace ServerKey

} // namespace corvane
