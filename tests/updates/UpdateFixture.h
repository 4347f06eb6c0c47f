/*
 * Gives the update tests signed releases, a server that offers them and engines that accept the
 * fixture's key. A test builds entries with item() or criticalItem(), which also put the archive
 * on the server, joins them in serveFeed() and then checks with what engine() returns. Folder, key
 * and server last for the whole test while engines are replaced, so a later engine meets the
 * install as the earlier one left it.
 */
#pragma once

#include "SigningKey.h"
#include "TestArchive.h"
#include "TlsServer.h"
#include "support/Wait.h"
#include "updates/UpdateEngine.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane {

using Kind = UpdatePhase::Kind;

// The whole path end to end: a feed and archives on a local https server, a user install
// at version 0.2.0 in a temporary folder.
class UpdateFixture : public ::testing::Test {
protected:
    UpdateFixture() : installation(root.path())
    {
        QDir().mkpath(installation.versionFolder(u"0.2.0"_qs));
        QFile program(installation.versionFolder(u"0.2.0"_qs) + u"/corvane"_qs);
        program.open(QIODevice::WriteOnly);
        program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        program.close();
        installation.switchTo(u"0.2.0"_qs);
    }

    // A feed item for `version` whose archive is served at /<file>, signed for `signedSha`
    // (the real archive's digest unless given).
    QByteArray item(const QString &version, const QByteArray &archive, QByteArray signedSha = {},
                    const QString &signedVersion = {})
    {
        return signedItem(version, archive, signedSha, signedVersion, false);
    }
    // The same, marked and signed as critical.
    QByteArray criticalItem(const QString &version, const QByteArray &archive)
    {
        return signedItem(version, archive, {}, {}, true);
    }
    void serveFeed(const QByteArray &items)
    {
        server.serve(u"/feed.xml"_qs,
                     "<rss xmlns:corvane=\"https://corvane.invalid/feed\"><channel>" + items + "</channel></rss>");
    }
    UpdateEngine &engine(QUrl feed = {})
    {
        if (feed.isEmpty())
            feed = server.url(u"/feed.xml"_qs);
        // The earlier engine is destroyed here, so a reference from a previous call must not be
        // used again.
        m_engine = std::make_unique<UpdateEngine>(UpdateSource{feed, key.publicPem(), {}, {server.authority()}},
                                                  u"0.2.0"_qs, installation, true);
        return *m_engine;
    }
    // List failed beside the hoped-for kind, so that a failure ends the wait at once.
    static bool settled(const UpdateEngine &engine, std::initializer_list<Kind> kinds)
    {
        return test::waitUntil(
            [&] { return std::find(kinds.begin(), kinds.end(), engine.phase().kind) != kinds.end(); });
    }
    // Resolves the link, so compare it with a canonical path.
    QString current() const { return QFileInfo(installation.currentFolder()).canonicalFilePath(); }

    // Declared before installation, which is built from its path.
    QTemporaryDir root;
    Installation installation;
    test::SigningKey key;
    test::TlsServer server;

private:
    // The entry states the archive's real digest and `version`, while the signature covers
    // signedSha and signedVersion. With version 0.4.0 and signedVersion 0.1.0, the entry reads
    // 0.4.0 under a signature made for 0.1.0.
    QByteArray signedItem(const QString &version, const QByteArray &archive, QByteArray signedSha,
                          const QString &signedVersion, bool critical)
    {
        const QByteArray sha = QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex();
        if (signedSha.isEmpty())
            signedSha = sha;
        const QString file = u"/corvane-"_qs + version + u".tar.gz"_qs;
        // A test that swaps the archive must serve its own after this call.
        server.serve(file, archive);
        const QByteArray signature = key.sign(
                                            FeedEntry::signedMessage(signedVersion.isEmpty() ? version : signedVersion,
                                                                     {}, critical, archive.size(), signedSha))
                                         .toBase64();
        return "<item><corvane:version>" + version.toUtf8() + "</corvane:version><corvane:note>Novedad</corvane:note>"
            + (critical ? "<corvane:critical/>" : "") + "<enclosure url=\"" + server.url(file).toEncoded()
            + "\" length=\"" + QByteArray::number(archive.size()) + "\" corvane:sha256=\"" + sha
            + "\" corvane:signature=\"" + signature + "\"/></item>";
    }

    // Declared last, so it is destroyed before the server and folder it works with.
    std::unique_ptr<UpdateEngine> m_engine;
};

} // namespace corvane
