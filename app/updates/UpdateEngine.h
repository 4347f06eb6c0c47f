#pragma once

#include "updates/FeedEntry.h"
#include "updates/Installation.h"
#include "updates/Release.h"
#include "updates/VersionProbe.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QTemporaryFile>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkReply;

namespace corvane {

// Where updates come from and what vouches for them.
struct UpdateSource {
    QUrl feed; // https only
    QByteArray publicKey; // PEM of the Ed25519 key; none turns updates off
    std::optional<QString> channel; // none: only entries meant for everybody
    QList<QSslCertificate> authorities; // trusted besides the system's; tests give their own

    // Whether updates can be offered at all: a feed to read and a key to trust it with.
    bool offersUpdates() const { return !feed.isEmpty() && !publicKey.isEmpty(); }
};

// How much updates read, how long a new build may take to say its version and how long a
// message shows. Tests shorten them.
struct UpdateLimits {
    qint64 feed = 4 << 20; // bytes of the feed
    qint64 archive = 256 << 20; // bytes of any archive, whatever its entry states
    VersionProbe::Timing probe;
    std::chrono::milliseconds message{10'000}; // how long a failure or a told message shows
};

// Finds, downloads, checks and installs updates. Nothing from the network is unpacked
// before its SHA-256 and the feed entry's signature over it hold, nothing is read past its
// limit, and nothing becomes current before it has shown that it starts here (`--version`);
// a refused update leaves the running install as it was. The phase is what every update
// surface shows.
class UpdateEngine : public QObject {
    Q_OBJECT
public:
    UpdateEngine(UpdateSource source, QString running, Installation installation, bool canUpdate,
                 QObject *parent = nullptr);
    ~UpdateEngine() override;

    const UpdatePhase &phase() const { return m_phase; }
    // Updates are off here: the program runs from a place it cannot replace.
    bool misplaced() const { return !m_canUpdate; }

    // Reads the feed and downloads the newest usable release at once when the user asked, the
    // release is critical or `automatic` is on; otherwise it stops at `available`. Nothing
    // newer gives `upToDate`; a newer entry that cannot be verified, or one that did not work
    // here before, fails with a message saying so. A check the user did not ask for shows no
    // failure and no up-to-date state; it only finds. Asked while an offer is known, a check
    // opens its detail instead; asked while one runs in the background, it makes that one
    // theirs; while a download is on its way, it does nothing. While a version is ready, a
    // check looks for a still newer one and installs it in the ready one's place; finding
    // nothing newer, or a feed it cannot read, it keeps the ready one.
    void check(bool manual = true);
    // Downloads, checks and installs the available release: `ready` once `current` names it.
    void download();
    // Stops a running download or check; the phase returns to idle, or to the ready version.
    void cancel();
    // Starts the installed version (through the launcher, which goes back should it fail to
    // start); the caller then quits. False when nothing is ready.
    bool restart();
    // Shows a message for a while, whoever asked: what the user must learn even of a check
    // they did not ask for.
    void tell(const QString &message);
    // Shows a message that must not pass unseen: it stays until `seen()`, then for the usual
    // while. What the user did not ask for waits behind it meanwhile; what they ask for
    // replaces it.
    void tellUntilSeen(const QString &message);
    // The update notice is before the user's eyes (shown, its window in front).
    void seen();
    // The message shown waits for `seen()`.
    bool waitsToBeSeen() const { return m_untilSeen; }

    // Found updates are downloaded and installed without asking.
    bool automatic() const { return m_automatic; }
    void setAutomatic(bool automatic);
    // When the feed was last read through; none before the first time.
    const std::optional<QDateTime> &lastChecked() const { return m_lastChecked; }
    void setLastChecked(std::optional<QDateTime> when);
    // Whether this build looks for updates at all (it has a feed and a key).
    bool hasFeed() const { return m_source.offersUpdates(); }

    void setLimits(UpdateLimits limits) { m_limits = limits; }

    // Removes what updates cut short in an earlier run left in the install (a download, an
    // unpacked build, a link never renamed into place, a version that nothing starts). Once at
    // launch, before anything else updates; nothing where the program cannot update itself.
    void removeLeftovers();

signals:
    void phaseChanged();
    // `automatic` or `lastChecked` changed.
    void settingsChanged();
    // The user asked, or the release is critical: the detail of the known update should open.
    void detailWanted();

private:
    // While a told message holds the notice, the phase set goes behind it instead.
    void setPhase(UpdatePhase phase, bool untilSeen = false);
    // The phase the notice shows once a told message has gone: the one behind it, if any.
    const UpdatePhase &latest() const { return m_behind ? *m_behind : m_phase; }
    // The told message gives way to what waits behind it, or to rest.
    void release();
    // Where the phase comes back to once nothing is going on.
    UpdatePhase resting() const;
    // Nothing newer than the ready version: it stays, shown when asked for or critical.
    void keepReady();
    // A shown result returns to rest after a while unless something replaced it.
    void showFor(UpdatePhase phase, std::chrono::milliseconds time);
    // The phase now shown returns to rest after `time` unless something replaced it.
    void settleAfter(std::chrono::milliseconds time);
    void fail(const QString &message);
    // The end of what the user did not ask for: back to rest, without hiding a message shown.
    void settleQuietly();
    // The running transfer is the reading of the feed (not a download).
    bool readingFeed() const;
    QNetworkRequest request(const QUrl &url) const;
    // Ends the running reading or download without hearing its end.
    void stopTransfer();
    // Reads the feed as it arrives, up to its limit.
    void receiveFeed();
    void readFeed();
    // Downloads the offer; failures show only when the user asked for it.
    void fetch();
    void receive();
    void finishDownload();
    // Unpacks the checked archive beside the install and has the new build say its version.
    void unpack(const QString &archive);
    void install(VersionProbe::Outcome outcome, const QString &detail);
    // A transfer went past its limit: it stops, and the refusal is logged.
    void refuseOversize(const QString &what, qint64 limit);
    void removeIncoming();
    // The download could not be written here: it stops, and the disk is blamed.
    void failToSave();
    // The offered build is never offered again.
    void refuseBuild();

    UpdateSource m_source;
    QString m_running;
    Installation m_installation;
    bool m_canUpdate;
    bool m_manual = false;
    bool m_automatic = false;
    std::optional<QDateTime> m_lastChecked;
    UpdatePhase m_phase;
    bool m_untilSeen = false; // the phase's message stays until the user saw it
    bool m_holds = false; // ...and until it has shown for its while after that
    std::optional<UpdatePhase> m_behind; // what came meanwhile, shown when the message goes
    std::optional<FeedEntry> m_offer;
    // The version installed beside the running one, which `current` names for the next start.
    std::optional<Release> m_ready;
    UpdateLimits m_limits;
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_feed;
    std::unique_ptr<QTemporaryFile> m_file;
    qint64 m_received = 0;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    // The new build unpacked beside the install while it is asked for its version.
    QString m_incoming;
    std::unique_ptr<VersionProbe> m_probe;
};

} // namespace corvane
