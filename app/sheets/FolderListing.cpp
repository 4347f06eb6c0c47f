/*
 * Asks a runner over HTTP for the subfolders of a path and keeps the decoded list. A call to list
 * drops the pending reply, gets an endpoint from the Runner callback and sends a request; answered
 * then passes the body to decodeFolderReply. m_asking marks the one reply that still counts.
 */
#include "sheets/FolderListing.h"

#include "sheets/FolderReply.h"

#include <QNetworkReply>
#include <QUrl>

namespace corvane {

FolderListing::FolderListing(Runner runner, QObject *parent) : QObject(parent), m_runner(std::move(runner))
{
}

FolderListing::~FolderListing()
{
    if (m_asking) {
        // Disconnecting comes first because abort() emits finished, which would call back into
        // this object.
        m_asking->disconnect(this);
        if (m_asking->isRunning())
            m_asking->abort();
    }
}

void FolderListing::list(const QString &path)
{
    if (m_asking) {
        // Its answer is about a path that is no longer the one shown.
        QNetworkReply *earlier = m_asking;
        m_asking = nullptr;
        earlier->disconnect(this);
        if (earlier->isRunning())
            earlier->abort();
        // Once disconnected, answered will not run for this reply, so it is released here.
        earlier->deleteLater();
    }
    const std::optional<Endpoint> runner = m_runner();
    if (!runner)
        return;
    QNetworkReply *reply = request(*runner, path).send();
    m_asking = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { answered(reply); });
}

void FolderListing::answered(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply != m_asking)
        return;
    m_asking = nullptr;
    // An error without a status means no HTTP answer came; with a status, the body decides.
    if (reply->error() != QNetworkReply::NoError && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isNull())
        return;
    if (const std::optional<QStringList> folders = decodeFolderReply(reply->readAll())) {
        m_folders = *folders;
        emit foldersChanged();
    }
}

RunnerRequest FolderListing::request(const Endpoint &runner, const QString &path)
{
    RunnerRequest request = runner.request(QStringLiteral("api/fs/dirs"), "GET");
    QUrl address = request.http.url();
    // Encoding keeps separators inside the path: "/a&b" becomes "%2Fa%26b".
    address.setQuery(QStringLiteral("path=") + QString::fromLatin1(QUrl::toPercentEncoding(path)), QUrl::StrictMode);
    request.http.setUrl(address);
    return request;
}

} // namespace corvane
