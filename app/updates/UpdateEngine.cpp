#include "updates/UpdateEngine.h"

#include "updates/ArchiveUnpacker.h"
#include "updates/UpdateChoice.h"
#include "updates/Version.h"

#include <QDir>
#include <QNetworkReply>
#include <QProcess>
#include <QSslConfiguration>
#include <QTimer>
#include <QUuid>

namespace corvane {

namespace {

Release releaseOf(const FeedEntry &entry)
{
    return {entry.version, entry.notes, entry.critical};
}

} // namespace

UpdateEngine::UpdateEngine(UpdateSource source, QString running, Installation installation, bool canUpdate,
                           QObject *parent)
    : QObject(parent)
    , m_source(std::move(source))
    , m_running(std::move(running))
    , m_installation(std::move(installation))
    , m_canUpdate(canUpdate)
{
    // Never follow a redirect from https to plain http.
    m_network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

UpdateEngine::~UpdateEngine()
{
    stopTransfer();
}

void UpdateEngine::stopTransfer()
{
    // The caller sets the phase; a transfer that ends by itself, even cut off by its
    // time-out, always reports.
    if (QPointer<QNetworkReply> reply = std::exchange(m_reply, nullptr)) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void UpdateEngine::setPhase(UpdatePhase phase)
{
    if (phase == m_phase)
        return;
    m_phase = std::move(phase);
    emit phaseChanged();
}

UpdatePhase UpdateEngine::resting() const
{
    return m_ready ? UpdatePhase::of(UpdatePhase::Kind::ready, *m_ready) : UpdatePhase::idle();
}

void UpdateEngine::showFor(UpdatePhase phase, std::chrono::milliseconds time)
{
    setPhase(phase);
    QTimer::singleShot(time, this, [this, shown = std::move(phase)] {
        if (m_phase == shown)
            setPhase(resting());
    });
}

void UpdateEngine::fail(const QString &message)
{
    m_file.reset();
    if (!m_manual)
        return setPhase(resting());
    showFor(UpdatePhase::failed(message), std::chrono::seconds(10));
}

void UpdateEngine::keepReady()
{
    setPhase(resting());
    if (m_manual || m_ready->critical)
        emit detailWanted();
}

QNetworkRequest UpdateEngine::request(const QUrl &url) const
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(30'000);
    // Peers are always verified; the extra authorities are trusted, never the errors ignored.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_source.authorities.isEmpty())
        tls.addCaCertificates(m_source.authorities);
    request.setSslConfiguration(tls);
    return request;
}

void UpdateEngine::setAutomatic(bool automatic)
{
    if (std::exchange(m_automatic, automatic) != automatic)
        emit settingsChanged();
}

void UpdateEngine::setLastChecked(std::optional<QDateTime> when)
{
    if (std::exchange(m_lastChecked, std::move(when)) != m_lastChecked)
        emit settingsChanged();
}

void UpdateEngine::check(bool manual)
{
    using Kind = UpdatePhase::Kind;
    if (m_phase.kind == Kind::available) {
        if (manual)
            emit detailWanted();
        return;
    }
    if (m_reply || m_phase.kind == Kind::restarting)
        return;
    m_manual = manual;
    if (!m_canUpdate)
        return fail(tr("Corvane no puede actualizarse desde esta ubicación. Instálala con «corvane --install»."));
    if (m_source.publicKey.isEmpty() || m_source.feed.isEmpty())
        return setPhase(resting());
    if (m_source.feed.scheme() != u"https")
        return fail(tr("La dirección de las actualizaciones no es segura; no se buscó nada."));
    if (manual)
        setPhase({UpdatePhase::Kind::checking, {}, {}, {}});
    QNetworkRequest feed = request(m_source.feed);
    // With a version ready the reading only asks whether a newer one exists; a slow feed must
    // not hold the ready one back for long.
    if (m_ready)
        feed.setTransferTimeout(8'000);
    m_reply = m_network.get(feed);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateEngine::readFeed);
}

void UpdateEngine::readFeed()
{
    QNetworkReply *reply = m_reply;
    reply->deleteLater();
    m_reply = nullptr;
    if (reply->error() != QNetworkReply::NoError
        || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
        // The ready version is still what the next start runs; an unreadable feed only
        // means that nothing newer is known.
        if (m_ready)
            return keepReady();
        return fail(tr("No pudimos conectar con el servidor de actualizaciones. Revisa tu conexión."));
    }
    const std::optional<UpdateKey> key = UpdateKey::fromPem(m_source.publicKey);
    if (!key)
        return fail(tr("No se pudo completar la actualización. Intenta más tarde."));
    const UpdateChoice choice{m_running, m_source.channel, *key};
    m_offer = choice.newest(FeedEntry::parse(reply->readAll()));
    setLastChecked(QDateTime::currentDateTimeUtc());
    if (m_ready && !(m_offer && isNewer(m_offer->version, m_ready->version)))
        return keepReady();
    if (!m_offer && !m_manual)
        return setPhase(UpdatePhase::idle());
    if (!m_offer)
        return showFor({UpdatePhase::Kind::upToDate, {}, {}, {}}, std::chrono::seconds(4));
    // A build newer than the ready one takes its place at once, so that a restart starts the
    // newest and never a stale one.
    if (m_ready || m_manual || m_automatic || m_offer->critical)
        return fetch();
    setPhase(UpdatePhase::of(UpdatePhase::Kind::available, releaseOf(*m_offer)));
}

void UpdateEngine::download()
{
    if (m_reply || !m_offer || m_phase.kind != UpdatePhase::Kind::available)
        return;
    // What happens from here on was asked for: its failures show.
    m_manual = true;
    fetch();
}

void UpdateEngine::fetch()
{
    if (!isNewer(m_offer->version, m_running))
        return fail(tr("Esa versión no es más nueva que la que usas; no se instaló."));
    QDir().mkpath(m_installation.root());
    m_file = std::make_unique<QTemporaryFile>(m_installation.root() + QStringLiteral("/.download-XXXXXX"));
    if (!m_file->open())
        return fail(tr("No se pudo guardar la actualización. Revisa el espacio libre."));
    m_hash.reset();
    setPhase(UpdatePhase::of(UpdatePhase::Kind::downloading, releaseOf(*m_offer)));
    m_reply = m_network.get(request(m_offer->archive));
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateEngine::receive);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (total <= 0 || m_phase.kind != UpdatePhase::Kind::downloading)
            return;
        UpdatePhase phase = m_phase;
        phase.fraction = std::min(1.0, double(received) / double(total));
        setPhase(std::move(phase));
    });
    connect(m_reply, &QNetworkReply::finished, this, &UpdateEngine::finishDownload);
}

void UpdateEngine::receive()
{
    const QByteArray data = m_reply->readAll();
    m_hash.addData(data);
    if (m_file && m_file->write(data) != data.size())
        m_reply->abort();
}

void UpdateEngine::finishDownload()
{
    receive();
    QNetworkReply *reply = m_reply;
    reply->deleteLater();
    m_reply = nullptr;
    if (reply->error() != QNetworkReply::NoError
        || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200 || !m_file->flush())
        return fail(tr("No pudimos descargar la actualización. Revisa tu conexión."));
    setPhase(UpdatePhase::of(UpdatePhase::Kind::verifying, releaseOf(*m_offer)));
    const std::optional<UpdateKey> key = UpdateKey::fromPem(m_source.publicKey);
    const bool genuine = key && m_hash.result().toHex() == m_offer->sha256
        && UpdateChoice{m_running, m_source.channel, *key}.trusts(*m_offer);
    if (!genuine)
        return fail(tr("La descarga no coincide con la versión firmada; no se instaló nada."));
    if (const QString problem = install(m_file->fileName()); !problem.isEmpty())
        return fail(problem);
    m_file.reset();
    // A replaced ready version is never started again.
    if (const std::optional<Release> stale = std::exchange(m_ready, releaseOf(*m_offer)))
        QDir(m_installation.versionFolder(stale->version)).removeRecursively();
    setPhase(resting());
    if (m_manual || m_offer->critical)
        emit detailWanted();
}

QString UpdateEngine::install(const QString &archive)
{
    // Unpacked beside its final place first, so that a failure leaves no half version behind.
    const QString folder = m_installation.versionFolder(m_offer->version);
    QDir incoming(m_installation.root() + QStringLiteral("/versions/.incoming-")
                  + QUuid::createUuid().toString(QUuid::Id128));
    if (!incoming.mkpath(QStringLiteral(".")) || !unpackArchive(archive, incoming.path())
        || !QFileInfo(incoming.filePath(QStringLiteral("corvane"))).isExecutable()) {
        incoming.removeRecursively();
        return tr("El paquete de la actualización no es válido; no se instaló nada.");
    }
    QDir(folder).removeRecursively();
    if (!QDir().rename(incoming.path(), folder) || !m_installation.switchTo(m_offer->version)) {
        incoming.removeRecursively();
        return tr("No se pudo instalar la actualización. Intenta más tarde.");
    }
    return {};
}

void UpdateEngine::cancel()
{
    m_file.reset();
    stopTransfer();
    setPhase(resting());
}

bool UpdateEngine::restart()
{
    if (m_phase.kind != UpdatePhase::Kind::ready)
        return false;
    if (!QProcess::startDetached(m_installation.currentProgram(), {}))
        return false;
    setPhase(UpdatePhase::of(UpdatePhase::Kind::restarting, *m_phase.release));
    return true;
}

} // namespace corvane
