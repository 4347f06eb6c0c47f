#pragma once

#include "link/Endpoint.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QNetworkReply;

namespace corvane {

// The subfolders of a path as a runner lists them ("api/fs/dirs"). Only the answer to the
// latest question counts: an earlier one still on its way is dropped. A failed listing keeps
// the folders of the last one that succeeded.
class FolderListing : public QObject {
    Q_OBJECT
public:
    using Runner = std::function<std::optional<Endpoint>()>;

    explicit FolderListing(Runner runner, QObject *parent = nullptr);
    ~FolderListing() override;

    void list(const QString &path);

    const QStringList &folders() const { return m_folders; }

    // The folder-listing request of `path`, its one query item encoded whole.
    static RunnerRequest request(const Endpoint &runner, const QString &path);

signals:
    void foldersChanged();

private:
    void answered(QNetworkReply *reply);

    Runner m_runner;
    QPointer<QNetworkReply> m_asking;
    QStringList m_folders;
};

} // namespace corvane
