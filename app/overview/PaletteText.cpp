#include "overview/PaletteText.h"

#include "overview/Folding.h"

#include <algorithm>

namespace corvane {

namespace {

bool isTarget(const Agent &agent)
{
    return agent.kind != Agent::Kind::shell && isLive(agent.status);
}

QStringList wordsOf(const QString &text)
{
    QStringList words;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool blank = i == text.size() || text[i].isSpace();
        if (blank && start >= 0) {
            words.append(text.sliced(start, i - start));
            start = -1;
        } else if (!blank && start < 0) {
            start = i;
        }
    }
    return words;
}

QString dashed(QString name)
{
    return name.replace(u' ', u'-');
}

// The text without leading and trailing spaces and tabs; newlines stay.
QStringView trimmedOfBlanks(const QString &text)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return QStringView(text).sliced(begin, end - begin);
}

const QString everyoneSuggestion = QStringLiteral("todos");

} // namespace

QString mentionKey(const QString &name)
{
    return dashed(name).toLower();
}

PaletteText::PaletteText(QString text, Snapshot snapshot, std::optional<QString> selectedAgentID)
    : m_text(std::move(text)), m_snapshot(std::move(snapshot)), m_selectedAgentID(std::move(selectedAgentID)),
      m_words(wordsOf(m_text))
{
}

const QSet<QString> &PaletteText::everyone()
{
    static const QSet<QString> names{QStringLiteral("todos"), QStringLiteral("all"), QStringLiteral("everyone")};
    return names;
}

QList<Agent> PaletteText::targets() const
{
    QList<Agent> out;
    std::copy_if(m_snapshot.agents.begin(), m_snapshot.agents.end(), std::back_inserter(out), isTarget);
    return out;
}

std::optional<Agent> PaletteText::selectedTarget() const
{
    if (!m_selectedAgentID)
        return std::nullopt;
    const auto &agents = m_snapshot.agents;
    const auto it = std::find_if(agents.begin(), agents.end(), [&](const Agent &a) { return a.id == *m_selectedAgentID; });
    if (it == agents.end() || !isTarget(*it))
        return std::nullopt;
    return *it;
}

qsizetype PaletteText::typedMentionStart() const
{
    if (m_text.isEmpty() || m_text.back().isSpace())
        return -1;
    qsizetype start = m_text.size();
    while (start > 0 && !m_text[start - 1].isSpace())
        --start;
    return m_text[start] == u'@' ? start : -1;
}

std::optional<QString> PaletteText::fragment() const
{
    const qsizetype start = typedMentionStart();
    if (start < 0)
        return std::nullopt;
    return m_text.sliced(start + 1).toLower();
}

QStringList PaletteText::suggestions() const
{
    const std::optional<QString> typed = fragment();
    if (!typed)
        return {};

    QStringList candidates{everyoneSuggestion};
    QSet<QString> taken = everyone();
    taken.insert(everyoneSuggestion.toLower());
    for (const Agent &agent : targets()) {
        candidates.append(dashed(agent.name));
        taken.insert(candidates.back().toLower());
    }
    for (const Project &project : m_snapshot.projects) {
        if (!taken.contains(mentionKey(project.name)))
            candidates.append(dashed(project.name));
    }

    QStringList out;
    for (const QString &candidate : candidates) {
        if (out.size() == 6)
            break;
        if (candidate.toLower().startsWith(*typed))
            out.append(candidate);
    }
    return out;
}

QString PaletteText::completed(const QString &name) const
{
    const qsizetype start = typedMentionStart();
    if (start < 0)
        return m_text;
    return m_text.left(start) + u'@' + name + u' ';
}

QStringList PaletteText::mentioned() const
{
    QStringList names;
    for (const QString &word : m_words) {
        if (word.startsWith(u'@'))
            names.append(word.sliced(1).toLower());
    }
    return names;
}

QList<Project> PaletteText::mentionedProjects() const
{
    const QStringList names = mentioned();
    QSet<QString> targetKeys;
    for (const Agent &agent : targets())
        targetKeys.insert(mentionKey(agent.name));
    QList<Project> out;
    for (const Project &project : m_snapshot.projects) {
        const QString key = mentionKey(project.name);
        if (names.contains(key) && !targetKeys.contains(key))
            out.append(project);
    }
    return out;
}

QList<Agent> PaletteText::recipients() const
{
    const QStringList names = mentioned();
    if (names.isEmpty()) {
        if (std::optional<Agent> selected = selectedTarget())
            return {*selected};
        return {};
    }
    if (std::any_of(names.begin(), names.end(), [](const QString &n) { return everyone().contains(n); }))
        return targets();

    QSet<QString> projectIDs;
    for (const Project &project : mentionedProjects())
        projectIDs.insert(project.id);
    QList<Agent> out;
    for (const Agent &agent : targets()) {
        if (names.contains(mentionKey(agent.name)) || projectIDs.contains(agent.projectId))
            out.append(agent);
    }
    return out;
}

QString PaletteText::order() const
{
    QStringList words;
    std::copy_if(m_words.begin(), m_words.end(), std::back_inserter(words),
                 [](const QString &w) { return !w.startsWith(u'@'); });
    return words.join(u' ');
}

bool PaletteText::isBlank() const
{
    return trimmedOfBlanks(m_text).isEmpty();
}

bool PaletteText::matches(const QString &title) const
{
    const QStringView needle = trimmedOfBlanks(m_text);
    if (needle.isEmpty())
        return true;
    const QString query = folded(needle.toString());
    const QString haystack = folded(title);
    if (haystack.startsWith(query))
        return true;
    for (qsizetype i = 1; i < haystack.size(); ++i) {
        // A word of the title begins after every character that is neither a letter nor a number.
        if (haystack[i].isLetterOrNumber() && !haystack[i - 1].isLetterOrNumber()
            && QStringView(haystack).sliced(i).startsWith(query))
            return true;
    }
    return false;
}

QString PaletteText::projectName(const Agent &agent) const
{
    const auto &projects = m_snapshot.projects;
    const auto it = std::find_if(projects.begin(), projects.end(), [&](const Project &p) { return p.id == agent.projectId; });
    return it == projects.end() ? QString() : it->name;
}

} // namespace corvane
