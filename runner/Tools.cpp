/*
 * Finds command-line programs on the search path and keeps the results as JSON values for a
 * snapshot. A detection pass rebuilds the tool list at once by path lookup, while the versions of
 * two tools arrive later from child processes. A snapshot taken in between lacks those versions,
 * and each one that arrives emits the change signal again.
 */
#include "runner/Tools.h"

#include "runner/WireKeys.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace corvane::runner {

namespace {

// The id doubles as the executable name that detection looks up.
struct RegisteredCli {
    const char *id;
    const char *name;
    bool resume;
    const char *install;
    const char *docs;
};

// Command-line tools that cli agents can run by name.
constexpr RegisteredCli registered[] = {
    {"aider", "Aider", false, "python3 -m pip install aider-install && aider-install", "https://aider.chat/docs/"},
    {"gemini", "Gemini CLI", false, "npm install -g @google/gemini-cli", "https://github.com/google-gemini/gemini-cli"},
};

} // namespace

QString Tools::path(const QString &tool) const
{
    return QStandardPaths::findExecutable(tool);
}

QJsonObject Tools::cli(const QString &id) const
{
    for (const QJsonValue &entry : m_clis)
        if (entry.toObject().value(key::id).toString() == id)
            return entry.toObject();
    return {};
}

void Tools::detect()
{
    QJsonArray clis;
    for (const RegisteredCli &tool : registered) {
        QJsonObject entry{{key::id, QString::fromUtf8(tool.id)},
                          {key::name, QString::fromUtf8(tool.name)},
                          {QStringLiteral("resume"), tool.resume},
                          {QStringLiteral("install"), QString::fromUtf8(tool.install)},
                          {QStringLiteral("docs"), QString::fromUtf8(tool.docs)}};
        const QString found = path(QString::fromUtf8(tool.id));
        // A tool that is not found stays in the list without a path, so its install and docs
        // entries still reach the snapshot.
        if (!found.isEmpty())
            entry.insert(key::path, found);
        clis.append(entry);
    }
    m_clis = clis;
    m_browserAvailable = !path(QStringLiteral("node")).isEmpty();
    // Cleared first, so a tool that has since gone or no longer answers does not keep its earlier
    // version.
    m_versions.clear();
    readVersion(QStringLiteral("claude"));
    readVersion(QStringLiteral("codex"));
    emit changed();
}

void Tools::readVersion(const QString &tool)
{
    const QString program = path(tool);
    if (program.isEmpty())
        return;
    auto *process = new QProcess(this);
    // A tool that reads its input gets end of file at once instead of waiting.
    process->setStandardInputFile(QProcess::nullDevice());
    connect(process, &QProcess::finished, this, [this, process, tool] {
        // Keeps the first line only: "1.2.3\nmore" is stored as "1.2.3".
        const QString version = QString::fromUtf8(process->readAllStandardOutput()).trimmed().section(u'\n', 0, 0);
        if (process->exitCode() == 0 && !version.isEmpty()) {
            m_versions.insert(tool, version);
            emit changed();
        }
        process->deleteLater();
    });
    // A program that fails to start never emits finished, so the process object is freed here in
    // that case.
    connect(process, &QProcess::errorOccurred, process, &QObject::deleteLater);
    // A tool that does not answer is given up on: it stays without a version.
    QTimer::singleShot(10000, process, [process] { process->kill(); });
    process->start(program, {QStringLiteral("--version")});
}

void Tools::addTo(QJsonObject &snapshot) const
{
    // An unknown version is left out rather than sent empty; the list and the browser flag are
    // always written, as an empty array and false before any detection.
    if (m_versions.contains(QStringLiteral("claude")))
        snapshot.insert(QStringLiteral("claude_version"), m_versions.value(QStringLiteral("claude")));
    if (m_versions.contains(QStringLiteral("codex")))
        snapshot.insert(QStringLiteral("codex_version"), m_versions.value(QStringLiteral("codex")));
    snapshot.insert(QStringLiteral("clis"), m_clis);
    snapshot.insert(QStringLiteral("browser_available"), m_browserAvailable);
}

} // namespace corvane::runner
