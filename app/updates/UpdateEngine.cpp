#include "updates/UpdateEngine.h"

#include "platform/SingleInstance.h"
#include "updates/ArchiveUnpacker.h"
#include "updates/UpdateChoice.h"
#include "updates/UpdatesLog.h"
#include "updates/Version.h"

#include <QCoreApplication>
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

// What a full disk says, whatever step it stopped: it is no fault of the release nor of the
// connection, and the same release installs once there is room.
QString noRoomMessage()
{
    return UpdateEngine::tr("No se pudo guardar la actualización. Revisa el espacio libre.");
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
    m_probe.reset();
    removeIncoming();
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

void UpdateEngine::setPhase(UpdatePhase phase, bool untilSeen)
{
    // A told message is read before anything the user did not ask for takes its place.
    if (m_holds && !untilSeen) {
        m_behind = std::move(phase);
        return;
    }
    m_holds = untilSeen;
    if (phase == m_phase && untilSeen == m_untilSeen)
        return;
    m_phase = std::move(phase);
    m_untilSeen = untilSeen;
    emit phaseChanged();
}

void UpdateEngine::release()
{
    if (!m_holds)
        return;
    m_holds = false;
    UpdatePhase next = std::exchange(m_behind, std::nullopt).value_or(resting());
    const bool message = next.kind == UpdatePhase::Kind::failed;
    setPhase(std::move(next));
    if (message)
        settleAfter(m_limits.message);
    // A critical release found meanwhile opens its detail now that its row shows.
    if (m_phase.kind == UpdatePhase::Kind::ready && m_phase.release->critical)
        emit detailWanted();
}

UpdatePhase UpdateEngine::resting() const
{
    return m_ready ? UpdatePhase::of(UpdatePhase::Kind::ready, *m_ready) : UpdatePhase::idle();
}

void UpdateEngine::showFor(UpdatePhase phase, std::chrono::milliseconds time)
{
    setPhase(phase);
    // Held behind a told message, it gets its while once that one has gone.
    if (m_phase == phase)
        settleAfter(time);
}

void UpdateEngine::settleAfter(std::chrono::milliseconds time)
{
    QTimer::singleShot(time, this, [this, shown = m_phase] {
        if (m_phase != shown || m_untilSeen)
            return;
        if (m_holds)
            return release();
        setPhase(resting());
    });
}

void UpdateEngine::settleQuietly()
{
    // A message being shown (a build that did not start) stays for its time.
    if (latest().kind != UpdatePhase::Kind::failed)
        setPhase(resting());
}

bool UpdateEngine::readingFeed() const
{
    return m_reply && m_reply->request().url() == m_source.feed;
}

void UpdateEngine::fail(const QString &message)
{
    m_file.reset();
    if (!m_manual)
        return settleQuietly();
    showFor(UpdatePhase::failed(message), m_limits.message);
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

void UpdateEngine::removeLeftovers()
{
    if (m_canUpdate)
        m_installation.removeLeftovers(QCoreApplication::applicationFilePath());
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
    // What the user asks for takes the place of a told message at once.
    if (manual)
        release();
    if (latest().kind == Kind::available) {
        if (manual)
            emit detailWanted();
        return;
    }
    if (m_reply || m_probe) {
        // Asked while the feed is read in the background, the user makes that reading theirs:
        // it shows, and so does what it finds.
        if (manual && !m_manual && readingFeed()) {
            m_manual = true;
            setPhase({Kind::checking, {}, {}, {}});
        }
        return;
    }
    if (m_phase.kind == Kind::restarting)
        return;
    m_manual = manual;
    if (!m_canUpdate)
        return fail(tr("Corvane no puede actualizarse desde esta ubicación. Instálala con «corvane --install»."));
    if (m_source.publicKey.isEmpty() || m_source.feed.isEmpty())
        return setPhase(resting());
    if (m_source.feed.scheme() != u"https") {
        qCWarning(updatesLog).noquote() << "refused the feed at" << loggable(m_source.feed) << "- not https";
        return fail(tr("La dirección de las actualizaciones no es segura; no se buscó nada."));
    }
    if (manual)
        setPhase({UpdatePhase::Kind::checking, {}, {}, {}});
    QNetworkRequest feed = request(m_source.feed);
    // With a version ready the reading only asks whether a newer one exists; a slow feed must
    // not hold the ready one back for long.
    if (m_ready)
        feed.setTransferTimeout(8'000);
    m_feed.clear();
    m_reply = m_network.get(feed);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateEngine::receiveFeed);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateEngine::readFeed);
}

void UpdateEngine::refuseOversize(const QString &what, qint64 limit)
{
    qCWarning(updatesLog).noquote() << "refused" << what << "- larger than" << limit << "bytes";
    stopTransfer();
}

void UpdateEngine::receiveFeed()
{
    m_feed += m_reply->readAll();
    if (m_feed.size() <= m_limits.feed)
        return;
    refuseOversize(QStringLiteral("the feed at ") + loggable(m_source.feed), m_limits.feed);
    m_feed.clear();
    if (m_ready)
        return keepReady();
    fail(tr("No se pudo completar la actualización. Intenta más tarde."));
}

void UpdateEngine::readFeed()
{
    receiveFeed();
    if (!m_reply)
        return; // refused for its size
    QNetworkReply *reply = m_reply;
    reply->deleteLater();
    m_reply = nullptr;
    const QByteArray body = std::exchange(m_feed, {});
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        qCInfo(updatesLog).noquote() << "the feed at" << loggable(m_source.feed)
                                     << "could not be read:" << reply->error() << status;
        // The ready version is still what the next start runs; an unreadable feed only
        // means that nothing newer is known.
        if (m_ready)
            return keepReady();
        return fail(tr("No pudimos conectar con el servidor de actualizaciones. Revisa tu conexión."));
    }
    const std::optional<UpdateKey> key = UpdateKey::fromPem(m_source.publicKey);
    if (!key) {
        qCWarning(updatesLog) << "this build's update key is not an Ed25519 public key";
        return fail(tr("No se pudo completar la actualización. Intenta más tarde."));
    }
    const UpdateChoice choice{m_running, m_source.channel, *key, m_limits.archive, m_installation.record().refused};
    const UpdateChoice::Found found = choice.newest(FeedEntry::parse(body));
    m_offer = found.offer;
    setLastChecked(QDateTime::currentDateTimeUtc());
    if (m_ready && !(m_offer && isNewer(m_offer->version, m_ready->version)))
        return keepReady();
    // A newer version that cannot be verified is not "up to date": the user who asked hears
    // of it; the reason is in the log.
    if (!m_offer && found.unverified)
        return fail(tr("Hay una versión más reciente (%1), pero no se pudo verificar; no se instaló nada.")
                        .arg(*found.unverified));
    if (!m_offer && found.refused)
        return fail(tr("Corvane %1 no funcionó en este equipo; no se vuelve a ofrecer.").arg(*found.refused));
    if (!m_offer && !m_manual)
        return settleQuietly();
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
        return fail(noRoomMessage());
    m_hash.reset();
    m_received = 0;
    setPhase(UpdatePhase::of(UpdatePhase::Kind::downloading, releaseOf(*m_offer)));
    m_reply = m_network.get(request(m_offer->archive));
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateEngine::receive);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateEngine::finishDownload);
}

void UpdateEngine::receive()
{
    const QByteArray data = m_reply->readAll();
    m_received += data.size();
    // The signed length is the most there is to read; the absolute limit holds besides.
    const qint64 limit = std::min(m_offer->length, m_limits.archive);
    if (m_received > limit) {
        refuseOversize(QStringLiteral("the archive of ") + m_offer->version + QStringLiteral(" at ")
                           + loggable(m_offer->archive),
                       limit);
        return fail(tr("La descarga no coincide con la versión firmada; no se instaló nada."));
    }
    m_hash.addData(data);
    if (m_file && m_file->write(data) != data.size())
        return failToSave();
    if (latest().kind == UpdatePhase::Kind::downloading) {
        UpdatePhase phase = latest();
        phase.fraction = double(m_received) / double(m_offer->length);
        setPhase(std::move(phase));
    }
}

void UpdateEngine::finishDownload()
{
    receive();
    if (!m_reply)
        return; // refused for its size
    QNetworkReply *reply = m_reply;
    reply->deleteLater();
    m_reply = nullptr;
    if (reply->error() != QNetworkReply::NoError
        || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
        qCInfo(updatesLog).noquote() << "the archive at" << loggable(m_offer->archive)
                                     << "could not be read:" << reply->error();
        return fail(tr("No pudimos descargar la actualización. Revisa tu conexión."));
    }
    if (!m_file->flush())
        return failToSave();
    setPhase(UpdatePhase::of(UpdatePhase::Kind::verifying, releaseOf(*m_offer)));
    const std::optional<UpdateKey> key = UpdateKey::fromPem(m_source.publicKey);
    if (m_hash.result().toHex() != m_offer->sha256 || !key
        || !UpdateChoice{m_running, m_source.channel, *key, m_limits.archive}.trusts(*m_offer)) {
        qCWarning(updatesLog).noquote() << "refused the archive of" << m_offer->version
                                        << "- its SHA-256 is not the signed one";
        return fail(tr("La descarga no coincide con la versión firmada; no se instaló nada."));
    }
    unpack(m_file->fileName());
}

void UpdateEngine::failToSave()
{
    qCWarning(updatesLog).noquote() << "could not save the archive of" << m_offer->version << "-"
                                    << m_file->errorString();
    stopTransfer();
    fail(noRoomMessage());
}

void UpdateEngine::refuseBuild()
{
    // A signed build that fails here would fail the same way at every check.
    LaunchRecord record = m_installation.record();
    record.refuse(m_offer->version);
    m_installation.keep(record);
}

void UpdateEngine::removeIncoming()
{
    if (!m_incoming.isEmpty())
        QDir(std::exchange(m_incoming, {})).removeRecursively();
}

void UpdateEngine::unpack(const QString &archive)
{
    // Unpacked beside its final place first, so that a failure leaves no half version behind.
    m_incoming = m_installation.root() + QStringLiteral("/versions/.incoming-")
        + QUuid::createUuid().toString(QUuid::Id128);
    const Unpacked unpacked = QDir().mkpath(m_incoming) ? unpackArchive(archive, m_incoming) : Unpacked::noRoom;
    if (unpacked == Unpacked::noRoom) {
        qCWarning(updatesLog).noquote() << "could not unpack the build" << m_offer->version << "- the disk is full";
        removeIncoming();
        return fail(noRoomMessage());
    }
    const QFileInfo program(m_incoming + QStringLiteral("/corvane"));
    if (unpacked != Unpacked::whole || !program.isFile() || !program.isExecutable()) {
        qCWarning(updatesLog).noquote() << "refused the build" << m_offer->version
                                        << "- it does not unpack as a release";
        removeIncoming();
        refuseBuild();
        return fail(tr("El paquete de la actualización no es válido; no se instaló nada."));
    }
    m_file.reset();
    m_probe = std::make_unique<VersionProbe>(program.filePath(), m_offer->version, m_limits.probe);
    connect(m_probe.get(), &VersionProbe::finished, this, &UpdateEngine::install, Qt::QueuedConnection);
    m_probe->start();
}

void UpdateEngine::install(VersionProbe::Outcome outcome, const QString &detail)
{
    m_probe.reset();
    const QString version = m_offer->version;
    if (outcome != VersionProbe::Outcome::answered) {
        qCWarning(updatesLog).noquote() << "refused the build" << version << "-" << detail;
        removeIncoming();
        refuseBuild();
        if (outcome == VersionProbe::Outcome::otherVersion)
            return fail(tr("El paquete de la actualización no es válido; no se instaló nada."));
        // What the new build needs this system does not have.
        return tell(tr("La versión nueva pide un sistema más reciente."));
    }
    if (!m_installation.place(m_incoming, version)) {
        removeIncoming();
        return fail(tr("No se pudo instalar la actualización. Intenta más tarde."));
    }
    m_incoming.clear();
    // A replaced ready version is never started again.
    if (const std::optional<Release> stale = std::exchange(m_ready, releaseOf(*m_offer)))
        QDir(m_installation.versionFolder(stale->version)).removeRecursively();
    setPhase(resting());
    if (m_manual || m_offer->critical)
        emit detailWanted();
}

void UpdateEngine::cancel()
{
    m_file.reset();
    m_probe.reset();
    removeIncoming();
    stopTransfer();
    setPhase(resting());
}

void UpdateEngine::tell(const QString &message)
{
    m_file.reset();
    showFor(UpdatePhase::failed(message), m_limits.message);
}

void UpdateEngine::tellUntilSeen(const QString &message)
{
    m_file.reset();
    setPhase(UpdatePhase::failed(message), true);
}

void UpdateEngine::seen()
{
    if (!m_untilSeen)
        return;
    m_untilSeen = false;
    settleAfter(m_limits.message);
}

bool UpdateEngine::restart()
{
    if (m_phase.kind != UpdatePhase::Kind::ready)
        return false;
    // This instance still holds the session's name while it quits: the new one waits for it.
    QProcess successor;
    successor.setProgram(m_installation.launcherProgram());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(platform::SingleInstance::successorVariable), QStringLiteral("1"));
    successor.setProcessEnvironment(environment);
    if (!successor.startDetached())
        return false;
    setPhase(UpdatePhase::of(UpdatePhase::Kind::restarting, *m_phase.release));
    return true;
}

} // namespace corvane
