#include "platform/Keychain.h"

#include <qt6keychain/keychain.h>

#include <qcoro/qcorosignal.h>

#include <QCoreApplication>
#include <QStringDecoder>

#include <memory>

namespace corvane::platform {

namespace {

struct JobDeleter {
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};

template <typename J>
std::unique_ptr<J, JobDeleter> makeJob(const QUuid &server)
{
    std::unique_ptr<J, JobDeleter> job(new J(QString::fromLatin1(Keychain::service)));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(SecretStore::account(server));
    return job;
}

// Starts the job and waits for it, listening before it starts so that an
// immediate answer is not missed.
QCoro::Task<> run(QKeychain::Job &job)
{
    auto finished = qCoro(&job, &QKeychain::Job::finished);
    job.start();
    co_await std::move(finished);
}

QString failureText(const QKeychain::Job &job)
{
    const QString detail = job.errorString();
    return detail.isEmpty()
        ? QCoreApplication::translate("Keychain", "No se pudo usar el llavero del sistema.")
        : QCoreApplication::translate("Keychain", "No se pudo usar el llavero del sistema: %1").arg(detail);
}

} // namespace

QString SecretStore::account(const QUuid &server)
{
    return server.toString(QUuid::WithoutBraces).toUpper();
}

QCoro::Task<std::optional<QString>> Keychain::token(QUuid server)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(server);
    co_await run(*job);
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
    co_await run(*job);
    if (job->error() != QKeychain::NoError)
        co_return failureText(*job);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> Keychain::remove(QUuid server)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(server);
    co_await run(*job);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        co_return failureText(*job);
    co_return std::nullopt;
}

} // namespace corvane::platform
