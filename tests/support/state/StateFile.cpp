/*
 * Follows one JSON file on disk. Signals from the file and its folder both lead to reread(), which
 * compares the bytes with the last ones, parses them and emits changed() only for a new document
 * that is a JSON object.
 */
#include "support/state/StateFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QTextStream>

namespace corvane::test {

namespace {

std::optional<QJsonObject> parse(const QByteArray &bytes, QString *error)
{
    QJsonParseError parsed;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parsed);
    if (parsed.error != QJsonParseError::NoError) {
        if (error)
            *error = QStringLiteral("%1 (byte %2)").arg(parsed.errorString()).arg(parsed.offset);
        return std::nullopt;
    }
    if (!document.isObject()) {
        if (error)
            *error = QStringLiteral("the document is not an object");
        return std::nullopt;
    }
    return document.object();
}

} // namespace

// This first read emits before anyone can connect, so the creator takes the starting state from
// document().
StateFile::StateFile(QString path, QObject *parent)
    : QObject(parent), m_path(QFileInfo(path).absoluteFilePath()), m_watcher(this)
{
    m_watcher.addPath(QFileInfo(m_path).path());
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &StateFile::reread);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &StateFile::reread);
    reread();
}

std::optional<QJsonObject> StateFile::read(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return parse(file.readAll(), error);
}

void StateFile::reread()
{
    // The watcher forgets a file that was removed or replaced, so it is added again here.
    if (!m_watcher.files().contains(m_path) && QFileInfo::exists(m_path))
        m_watcher.addPath(m_path);
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return; // between an editor's removal and its new file
    const QByteArray bytes = file.readAll();
    // One save can raise both signals, and other files in the folder raise one too.
    if (bytes == m_bytes)
        return;
    // Kept before parsing, so a broken document is reported once and not at every signal.
    m_bytes = bytes;
    QString error;
    const std::optional<QJsonObject> document = parse(bytes, &error);
    if (!document) {
        QTextStream(stderr) << "state runner: " << m_path << " does not read, the last state stays: " << error
                            << Qt::endl;
        return;
    }
    m_document = *document;
    emit changed(m_document);
}

} // namespace corvane::test
