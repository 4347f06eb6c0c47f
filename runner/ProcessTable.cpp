#include "runner/ProcessTable.h"

#include <QHash>
#include <QSet>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace corvane::runner {

namespace {

// An environment holds at most a few hundred KiB in practice; what lies past this is not looked at.
constexpr qsizetype environmentLimit = 1024 * 1024;

// Up to `limit` bytes of a file of /proc; empty when it cannot be read.
QByteArray readProcFile(const char *path, qsizetype limit)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray bytes;
    char buffer[16 * 1024];
    while (bytes.size() < limit) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(buffer, qMin<qsizetype>(n, limit - bytes.size()));
    }
    ::close(fd);
    return bytes;
}

template <typename Number>
std::optional<Number> number(QByteArrayView text)
{
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<ProcessTable::Process> ProcessTable::parseStat(QByteArrayView stat)
{
    // "pid (name) state ppid pgrp session … starttime …": the name is the program's to choose and
    // may hold spaces and parentheses, so the fields are counted from its last closing one.
    const qsizetype open = stat.indexOf('(');
    const qsizetype close = stat.lastIndexOf(')');
    if (open < 1 || close < open)
        return std::nullopt;
    Process process;
    const auto pid = number<pid_t>(stat.first(open).trimmed());
    if (!pid || *pid <= 0)
        return std::nullopt;
    process.pid = *pid;
    // The fields after the name, from the 3rd (state): the 4th is the parent, the 6th the
    // session, the 22nd the start.
    int field = 3;
    qsizetype at = close + 1;
    while (at < stat.size() && field <= 22) {
        while (at < stat.size() && stat.at(at) == ' ')
            ++at;
        qsizetype end = at;
        while (end < stat.size() && stat.at(end) != ' ' && stat.at(end) != '\n')
            ++end;
        const QByteArrayView word = stat.sliced(at, end - at);
        if (field == 3) {
            if (word.size() != 1)
                return std::nullopt;
            process.state = word.front();
        } else if (field == 4 || field == 6) {
            const auto value = number<pid_t>(word);
            if (!value)
                return std::nullopt;
            (field == 4 ? process.parent : process.session) = *value;
        } else if (field == 22) {
            const auto value = number<unsigned long long>(word);
            if (!value)
                return std::nullopt;
            process.started = *value;
            return process;
        }
        ++field;
        at = end + 1;
    }
    return std::nullopt;
}

QByteArray ProcessTable::valueIn(QByteArrayView environment, QByteArrayView variable)
{
    qsizetype at = 0;
    while (at < environment.size()) {
        qsizetype end = environment.indexOf('\0', at);
        if (end < 0)
            end = environment.size();
        const QByteArrayView entry = environment.sliced(at, end - at);
        if (entry.size() > variable.size() && entry.startsWith(variable) && entry.at(variable.size()) == '=')
            return entry.sliced(variable.size() + 1).toByteArray();
        at = end + 1;
    }
    return {};
}

std::optional<unsigned long long> ProcessTable::startOf(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
    const auto process = parseStat(readProcFile(path, 4096));
    if (!process || process->pid != pid)
        return std::nullopt;
    return process->started;
}

ProcessTable ProcessTable::read(QByteArrayView variable)
{
    ProcessTable table;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return table;
    char path[64];
    while (const dirent *entry = ::readdir(proc)) {
        const auto pid = number<pid_t>(QByteArrayView(entry->d_name));
        if (!pid)
            continue;
        std::snprintf(path, sizeof path, "/proc/%d/stat", *pid);
        auto process = parseStat(readProcFile(path, 4096));
        if (!process || process->state == 'Z' || process->state == 'X')
            continue;
        std::snprintf(path, sizeof path, "/proc/%d/environ", *pid);
        process->mark = valueIn(readProcFile(path, environmentLimit), variable);
        table.m_processes.push_back(std::move(*process));
    }
    ::closedir(proc);

    // Neither this process nor one it descends from is ever part of what it ends, whatever
    // environment it inherited.
    QHash<pid_t, pid_t> parents;
    for (const Process &process : table.m_processes)
        parents.insert(process.pid, process.parent);
    QSet<pid_t> line;
    for (pid_t pid = ::getpid(); pid > 0 && !line.contains(pid); pid = parents.value(pid))
        line.insert(pid);
    std::erase_if(table.m_processes, [&](const Process &process) { return line.contains(process.pid); });
    return table;
}

} // namespace corvane::runner
