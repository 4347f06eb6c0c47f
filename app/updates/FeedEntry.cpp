#include "updates/FeedEntry.h"

#include <QXmlStreamReader>

namespace corvane {

namespace {

constexpr QLatin1StringView versionName("corvane:version");

void readEnclosure(const QXmlStreamAttributes &attributes, FeedEntry &entry)
{
    entry.archive = QUrl(attributes.value(QLatin1StringView("url")).toString());
    entry.length = attributes.value(QLatin1StringView("length")).toLongLong();
    entry.sha256 = attributes.value(QLatin1StringView("corvane:sha256")).toLatin1().toLower();
    entry.signature = QByteArray::fromBase64(attributes.value(QLatin1StringView("corvane:signature")).toLatin1());
    // The element's text names the build when both are given, whatever their order.
    if (entry.version.isEmpty())
        entry.version = attributes.value(versionName).toString();
}

} // namespace

QList<FeedEntry> FeedEntry::parse(QByteArrayView feed)
{
    QList<FeedEntry> entries;
    std::optional<FeedEntry> current;
    QString text;
    // Names are compared as written, prefix included: the feed is ours and fixes its prefix.
    QXmlStreamReader reader(QByteArray::fromRawData(feed.data(), feed.size()));
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            text.clear();
            if (reader.qualifiedName() == u"item")
                current = FeedEntry{};
            else if (current && reader.qualifiedName() == u"enclosure")
                readEnclosure(reader.attributes(), *current);
            else if (current && reader.qualifiedName() == u"corvane:critical")
                current->critical = true;
            break;
        case QXmlStreamReader::Characters:
            if (!reader.isCDATA())
                text += reader.text();
            break;
        case QXmlStreamReader::EndElement: {
            if (!current)
                break;
            const QStringView name = reader.qualifiedName();
            const QString value = text.trimmed();
            if (name == u"item") {
                if (!current->version.isEmpty())
                    entries.append(std::move(*current));
                current.reset();
            } else if (name == versionName) {
                current->version = value;
            } else if (name == u"corvane:channel") {
                current->channel = value;
            } else if (name == u"corvane:note" && !value.isEmpty()) {
                current->notes.append(value);
            }
            break;
        }
        default: break;
        }
    }
    return entries;
}

QByteArray FeedEntry::signedMessage() const
{
    return signedMessage(version, channel, critical, length, sha256);
}

QByteArray FeedEntry::signedMessage(const QString &version, const std::optional<QString> &channel, bool critical,
                                    qint64 length, const QByteArray &sha256Hex)
{
    // One field a line; none of them may hold a line feed, so the fields cannot be shifted. The
    // first line names the layout, so that a message of the former layout never reads as this one.
    return "corvane-update-2\n" + version.toUtf8() + '\n' + channel.value_or(QString()).toUtf8() + '\n'
        + (critical ? "critical" : "normal") + '\n' + QByteArray::number(length) + '\n' + sha256Hex.toLower() + '\n';
}

QByteArray FeedEntry::formerSignedMessage() const
{
    return "corvane-update\n" + version.toUtf8() + '\n' + channel.value_or(QString()).toUtf8() + '\n' + sha256.toLower()
        + '\n';
}

} // namespace corvane
