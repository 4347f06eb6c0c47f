/*
 * Starts git as a child process, either blocking or on the event loop, and turns what it prints
 * into a JSON object. Both ways share one process setup and one reading of the outcome, and
 * nothing is remembered between calls. The full state takes two runs in sequence: the status
 * creates the object with its branch, then the address of origin adds the links, which need that
 * branch.
 */
#include "runner/Git.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <memory>

namespace corvane::runner::git {

namespace {

// The process is returned unstarted. With a null parent the caller owns it, as run does; otherwise
// it dies with the parent.
QProcess *makeProcess(const QString &directory, const QStringList &arguments, QObject *parent)
{
    auto *process = new QProcess(parent);
    process->setProgram(QStringLiteral("git"));
    process->setArguments(arguments);
    process->setWorkingDirectory(directory);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    // git takes what this program prints as the credential; `true` prints nothing, so no dialog
    // opens.
    environment.insert(QStringLiteral("GIT_ASKPASS"), QStringLiteral("true"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process->setProcessEnvironment(environment);
    process->setStandardInputFile(QProcess::nullDevice());
    return process;
}

// Only for a process that has ended. The exit code counts only after a normal exit, so a crash is
// checked for first.
Result resultOf(QProcess &process)
{
    Result result;
    result.output = process.readAllStandardOutput();
    result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!result.ok) {
        const QString detail = QString::fromUtf8(process.readAllStandardError()).trimmed();
        // The last line is kept: "warning: a\nfatal: b" gives "git: fatal: b". Without the
        // trimming above, a final newline would leave that line empty.
        result.error = detail.isEmpty() ? QStringLiteral("git terminó con un error.")
                                        : QStringLiteral("git: %1").arg(detail.section(u'\n', -1));
    }
    return result;
}

} // namespace

Result run(const QString &directory, const QStringList &arguments, int timeoutMs)
{
    std::unique_ptr<QProcess> process(makeProcess(directory, arguments, nullptr));
    process->start();
    if (!process->waitForStarted(5000))
        return {false, {}, QStringLiteral("No encontré git en este equipo.")};
    if (!process->waitForFinished(timeoutMs)) {
        process->kill();
        // kill() only sends the signal; this gives the process time to end before its object is
        // destroyed.
        process->waitForFinished(3000);
        return {false, {}, QStringLiteral("git tardó demasiado y lo detuve.")};
    }
    return resultOf(*process);
}

void runAsync(const QString &directory, const QStringList &arguments, QObject *context,
              std::function<void(const Result &)> done)
{
    QProcess *process = makeProcess(directory, arguments, context);
    QObject::connect(process, &QProcess::finished, context, [process, done] {
        done(resultOf(*process));
        process->deleteLater();
    });
    // A process that never started emits no finished(), so `done` is called here. Other errors
    // return early: a crash also emits finished(), and `done` would run twice.
    QObject::connect(process, &QProcess::errorOccurred, context, [process, done](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        done({false, {}, QStringLiteral("No encontré git en este equipo.")});
        process->deleteLater();
    });
    process->start();
}

bool isRepository(const QString &directory)
{
    // ".git" is a folder in a plain clone but a file in a linked worktree, so only its existence
    // is tested.
    return QFileInfo::exists(directory + QStringLiteral("/.git"));
}

// Blocks for one git run per name tried. With "fix" and "fix-2" present it returns "fix-3". The
// name is not reserved, so another process may still take it.
QString freeBranch(const QString &directory, const QString &wanted)
{
    const auto taken = [&](const QString &branch) {
        return run(directory,
                   {QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("--quiet"),
                    QStringLiteral("refs/heads/") + branch})
            .ok;
    };
    QString branch = wanted;
    for (int suffix = 2; taken(branch); ++suffix)
        branch = wanted + u'-' + QString::number(suffix);
    return branch;
}

QJsonObject parseStatus(const QByteArray &porcelain)
{
    // The zeros stand when git prints no branch.ab line, as for a branch without upstream.
    QJsonObject repo{{QStringLiteral("ahead"), 0}, {QStringLiteral("behind"), 0}, {QStringLiteral("changes"), 0}};
    int changes = 0;
    for (const QByteArray &line : porcelain.split('\n')) {
        if (line.startsWith("# branch.head ")) {
            const QString head = QString::fromUtf8(line.mid(14));
            if (head != QLatin1String("(detached)"))
                repo.insert(QStringLiteral("branch"), head);
        } else if (line.startsWith("# branch.upstream ")) {
            repo.insert(QStringLiteral("upstream"), QString::fromUtf8(line.mid(18)));
        } else if (line.startsWith("# branch.ab ")) {
            // "+2 -1" gives ahead 2 and behind 1; abs drops the minus sign.
            const QList<QByteArray> counts = line.mid(12).split(' ');
            if (counts.size() == 2) {
                repo.insert(QStringLiteral("ahead"), std::abs(counts[0].toInt()));
                repo.insert(QStringLiteral("behind"), std::abs(counts[1].toInt()));
            }
        } else if (line.startsWith("1 ") || line.startsWith("2 ") || line.startsWith("u ") || line.startsWith("? ")) {
            // A renamed file is a single "2 " line and so counts once.
            ++changes;
        }
    }
    repo.insert(QStringLiteral("changes"), changes);
    return repo;
}

namespace {

// owner/name on a forge from a remote address in URL or scp form.
struct ForgePath {
    QString host;
    QString path;
};

ForgePath forgePath(const QString &remoteUrl)
{
    // No colon or slash may precede the "@", so an address with a scheme fails here and is parsed
    // as a URL.
    static const QRegularExpression scp(QStringLiteral(R"(^[\w.-]+@([\w.-]+):(.+)$)"));
    QString host;
    QString path;
    if (const auto match = scp.match(remoteUrl); match.hasMatch()) {
        host = match.captured(1);
        path = match.captured(2);
    } else {
        const QUrl url(remoteUrl);
        host = url.host();
        path = url.path();
    }
    if (path.startsWith(u'/'))
        path.remove(0, 1);
    if (path.endsWith(QLatin1String(".git")))
        path.chop(4);
    if (path.endsWith(u'/'))
        path.chop(1);
    // At least two segments are required, and deeper nested groups pass too. Anything else yields
    // an empty path, which compareUrl answers with no link.
    static const QRegularExpression ownerName(QStringLiteral(R"(^[\w.-]+(/[\w.-]+)+$)"));
    if (!ownerName.match(path).hasMatch())
        return {};
    return {host.toLower(), path};
}

} // namespace

QString compareUrl(const QString &remoteUrl, const QString &branch)
{
    const ForgePath forge = forgePath(remoteUrl);
    if (branch.isEmpty() || forge.path.isEmpty())
        return {};
    // Slashes stay, the rest is escaped: "feature/a#1" becomes "feature/a%231", where a bare "#"
    // would cut the address short.
    const QString encoded = QString::fromUtf8(QUrl::toPercentEncoding(branch, "/"));
    if (forge.host == QLatin1String("github.com"))
        return QStringLiteral("https://github.com/%1/compare/%2?expand=1").arg(forge.path, encoded);
    // To arg(), %5B and %5D also hold a place marker, number 5. Two arguments fill only the lowest
    // two numbers, 1 and 2, so these stay as text; a third argument would replace them.
    if (forge.host == QLatin1String("gitlab.com"))
        return QStringLiteral("https://gitlab.com/%1/-/merge_requests/new?merge_request%5Bsource_branch%5D=%2")
            .arg(forge.path, encoded);
    return {};
}

void addRemote(QJsonObject &repo, const QString &remoteUrl)
{
    if (remoteUrl.isEmpty())
        return;
    repo.insert(QStringLiteral("remote"), remoteUrl);
    const ForgePath forge = forgePath(remoteUrl);
    if (forge.host == QLatin1String("github.com") && forge.path.count(u'/') == 1)
        repo.insert(QStringLiteral("github"), forge.path);
    // The branch must already be in `repo`. A detached head has none, so no link is added.
    const QString compare = compareUrl(remoteUrl, repo.value(QLatin1String("branch")).toString());
    if (!compare.isEmpty())
        repo.insert(QStringLiteral("compare_url"), compare);
}

// `done` gets an empty object when the status fails. Without an origin it still gets the status
// alone.
void readState(const QString &directory, QObject *context, std::function<void(const QJsonObject &)> done)
{
    runAsync(directory, {QStringLiteral("status"), QStringLiteral("--porcelain=v2"), QStringLiteral("--branch")},
             context, [directory, context, done](const Result &status) {
                 if (!status.ok) {
                     done({});
                     return;
                 }
                 QJsonObject repo = parseStatus(status.output);
                 runAsync(directory, {QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("origin")},
                          context, [repo, done](const Result &remote) mutable {
                              if (remote.ok)
                                  addRemote(repo, QString::fromUtf8(remote.output).trimmed());
                              done(repo);
                          });
             });
}

} // namespace corvane::runner::git
