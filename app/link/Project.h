#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace corvane {

struct PullRequest {
    qint64 number = 0;
    QString title;
    QString url;
    QString state;
    std::optional<QString> review;
    std::optional<QString> checks;

    QString stateLabel() const;
    std::optional<QString> checksLabel() const;
    std::optional<QString> reviewLabel() const;
    // Only an open or draft request can still be held up by its checks or its review.
    bool failing() const;
    bool changesRequested() const;
    // "PR #42 · Abierto · Checks: fallan · Piden cambios"
    QString summary() const;

    bool operator==(const PullRequest &) const = default;

    Q_DECLARE_TR_FUNCTIONS(PullRequest)
};

// The git state of a project folder or of one of its working folders.
struct RepoStatus {
    std::optional<QString> branch;
    std::optional<QString> upstream;
    qint64 ahead = 0;
    qint64 behind = 0;
    qint64 changes = 0;
    std::optional<QString> remote;
    std::optional<QString> github;
    std::optional<QString> compareUrl;
    std::optional<PullRequest> pullRequest;

    // The repository's page on the code-hosting site, when `github` names one.
    std::optional<QUrl> page() const;

    bool operator==(const RepoStatus &) const = default;
};

// A working folder inside a project; `name` is its path relative to the project, "/"-separated.
struct Folder {
    QString name;
    std::optional<RepoStatus> repo;

    // Every "/" counts, also leading, trailing and doubled ones.
    qsizetype depth() const;
    // The enclosing folders' relative paths, outermost first.
    QList<QString> ancestors() const;
    // The last level of a relative path; a path without levels is returned unchanged.
    static QString title(const QString &path);

    bool operator==(const Folder &) const = default;
};

struct Project {
    QString id;
    QString name;
    QString path;
    bool isGit = false;
    std::optional<RepoStatus> repo;
    std::optional<QList<Folder>> folders;
    std::optional<bool> browser;
    std::optional<QString> color;
    std::optional<QString> icon;
    std::optional<QString> logo;
    std::optional<QString> image;

    // The key of the project's current picture in the Store's logo cache: the user's own
    // image first, else the logo the runner found. A new picture gets a new key, so it is
    // fetched afresh.
    std::optional<QString> logoKey() const;

    bool operator==(const Project &) const = default;
};

} // namespace corvane
