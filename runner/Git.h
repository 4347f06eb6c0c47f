#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace corvane::runner {

// git through QProcess with argument lists only (never a shell line), with
// prompts for credentials turned off so that no call can wait for a user.
namespace git {

struct Result {
    bool ok = false; // started, finished in time and exited with 0
    QByteArray output;
    QString error; // Spanish text for the client when !ok
};

// Runs git in `directory` and waits at most `timeoutMs`.
Result run(const QString &directory, const QStringList &arguments, int timeoutMs = 30000);

// Runs git without blocking; `done` is called on the event loop with the result.
void runAsync(const QString &directory, const QStringList &arguments, QObject *context,
              std::function<void(const Result &)> done);

// Whether `directory` is the top of a git working tree (it holds ".git").
bool isRepository(const QString &directory);

// `wanted` while the repository at `directory` has no branch of that name, else the first of
// `wanted`-2, `wanted`-3, … that it does not have.
QString freeBranch(const QString &directory, const QString &wanted);

// The git state of a working tree from `git status --porcelain=v2 --branch`:
// "branch", "upstream", "ahead", "behind", "changes".
QJsonObject parseStatus(const QByteArray &porcelain);

// "remote" and, for a repository on a known forge, "github" (owner/name) and the
// "compare_url" of `branch`. Nothing is added for an empty remote.
void addRemote(QJsonObject &repo, const QString &remoteUrl);

// The web page that compares `branch` with its base on a known forge; empty otherwise.
QString compareUrl(const QString &remoteUrl, const QString &branch);

// Reads the whole git state of `directory` without blocking and calls `done` with it.
void readState(const QString &directory, QObject *context, std::function<void(const QJsonObject &)> done);

} // namespace git
} // namespace corvane::runner
