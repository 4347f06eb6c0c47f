#include "platform/Keychain.h"

#include <qt6keychain/keychain.h>

#include <qcoro/qcorosignal.h>

#include <QCoreApplication>
#include <QLibrary>
#include <QLoggingCategory>
#include <QStringDecoder>

#include <memory>

namespace corvane::platform {

namespace {

Q_LOGGING_CATEGORY(keychainLog, "corvane.keychain", QtWarningMsg)

struct JobDeleter {
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};

template <typename J>
using Job = std::unique_ptr<J, JobDeleter>;

template <typename J>
Job<J> makeJob(const QUuid &server)
{
    Job<J> job(new J(QString::fromLatin1(Keychain::service)));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(SecretStore::account(server));
    return job;
}

// QtKeychain reaches the secret service through libsecret, which keeps one connection, with the
// session it opened, for the whole program. A secret service started again (a new login, a
// crash) knows nothing of that session and refuses every secret sent through it, so each
// operation lets the old connection go and libsecret opens a new one.
void forgetSecretService()
{
    using Disconnect = void (*)();
    static const auto disconnect = reinterpret_cast<Disconnect>(
        QLibrary::resolve(QStringLiteral("secret-1"), 0, "secret_service_disconnect"));
    if (disconnect)
        disconnect();
}

// Starts the job and waits for it, listening before it starts so that an immediate answer is not
// missed. Gives false when the keyring did not answer within `bound`; the job then lives on until
// it ends, since the keyring library still holds it.
template <typename J>
QCoro::Task<bool> run(Job<J> &job, std::chrono::milliseconds bound)
{
    forgetSecretService();
    auto finished = qCoro(job.get(), &QKeychain::Job::finished, bound);
    job->start();
    const auto answered = co_await std::move(finished);
    if (answered.has_value())
        co_return true;
    qCWarning(keychainLog) << "the keyring did not answer within" << bound.count() << "ms";
    job.release()->setAutoDelete(true);
    co_return false;
}

// Most often a locked keyring whose unlock prompt nobody sees.
QString noAnswer()
{
    return QCoreApplication::translate("Keychain", "el llavero no respondió a tiempo; quizá está bloqueado");
}

// The failure in the user's words; the library's own text, in English, goes to the log only.
QString failureText(const QKeychain::Job &job)
{
    qCWarning(keychainLog) << "the keyring failed:" << job.error() << job.errorString();
    switch (job.error()) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return QCoreApplication::translate("Keychain", "este escritorio no tiene un llavero");
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return QCoreApplication::translate("Keychain", "el llavero no dio acceso; quizá está bloqueado");
    case QKeychain::CouldNotDeleteEntry:
        return QCoreApplication::translate("Keychain", "el llavero no dejó borrar la clave");
    default: return QCoreApplication::translate("Keychain", "el llavero del sistema no respondió");
    }
}

} // namespace

QString SecretStore::account(const QUuid &server)
{
    return server.toString(QUuid::WithoutBraces).toUpper();
}

QCoro::Task<std::optional<QString>> Keychain::token(QUuid server)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(server);
    if (!co_await run(job, bound))
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        co_return std::nullopt;
    const QByteArray bytes = job->binaryData();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        co_return std::nullopt;
    co_return text;
}

QCoro::Task<std::optional<QString>> Keychain::save(QString key, QUuid server)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(server);
    job->setBinaryData(key.toUtf8());
    if (!co_await run(job, bound))
        co_return noAnswer();
    if (job->error() != QKeychain::NoError)
        co_return failureText(*job);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> Keychain::remove(QUuid server)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(server);
    if (!co_await run(job, bound))
        co_return noAnswer();
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        co_return failureText(*job);
    co_return std::nullopt;
}

} // namespace corvane::platform
