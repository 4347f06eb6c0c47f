#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace corvane {

// One item of the update feed: an RSS document whose items carry their facts in elements
// and attributes with the "corvane:" prefix:
//
//   <item>
//     <title>Corvane 0.2.0</title>
//     <corvane:version>0.2.0</corvane:version>
//     <corvane:channel>beta</corvane:channel>              (optional: none means everybody)
//     <corvane:critical/>                                   (optional)
//     <corvane:note>Una línea de novedades</corvane:note>  (any number)
//     <enclosure url="https://…/corvane-0.2.0-linux-x86_64.tar.gz" length="123"
//                corvane:version="0.2.0" corvane:sha256="…" corvane:signature="…"/>
//   </item>
//
// The signature (base64) is Ed25519 over `signedMessage()`, which binds every field that
// changes what the program does (the version, the channel, the critical flag, the archive's
// length and digest), so that an old signed archive cannot pass as a newer one and no feed
// host can make a release critical or move it to another channel. The notes and the address
// are not signed: the digest decides what is installed.
struct FeedEntry {
    QString version;
    std::optional<QString> channel;
    bool critical = false;
    QStringList notes;
    QUrl archive;
    qint64 length = 0;
    QByteArray sha256; // lower-case hex, as written in the feed
    QByteArray signature; // raw bytes, decoded from base64

    // The items in document order that name a version. Never fails: whatever the parser
    // read before an error counts; an item that starts before the previous one ended
    // replaces it.
    static QList<FeedEntry> parse(QByteArrayView feed);

    QByteArray signedMessage() const;
    static QByteArray signedMessage(const QString &version, const std::optional<QString> &channel, bool critical,
                                    qint64 length, const QByteArray &sha256Hex);
    // What releases signed before the critical flag and the length were covered: such an entry
    // is refused, since a feed host could have marked it critical.
    QByteArray formerSignedMessage() const;

    friend bool operator==(const FeedEntry &, const FeedEntry &) = default;
};

} // namespace corvane
