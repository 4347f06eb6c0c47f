/*
 * Turns the palette's text into mentions, recipients, an order and a row filter. The constructor
 * splits the text into words and indexes the snapshot; the const methods combine those results and
 * change nothing. The suggestion methods deal with the mention still being typed at the end, while
 * recipients and order work on the whole text. Mentions and names are compared as lowercase keys,
 * so both sides must be folded alike.
 */
#include "overview/PaletteText.h"

#include "link/Blanks.h"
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
    // Runs one step past the last character, so the end counts as a blank and closes a word that
    // touches it. The end test comes first, which keeps text[i] from being read there. 'a  bc'
    // gives 'a' and 'bc', with no empty word between.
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

// Keeps the name's case but makes it one word, as a mention ends at the first blank: 'Web App' is
// offered as 'Web-App'.
QString dashed(QString name)
{
    return name.replace(u' ', u'-');
}

const QString everyoneSuggestion = QStringLiteral("todos");

} // namespace

QString mentionKey(const QString &name)
{
    return name.toLower().replace(u' ', u'-');
}

// The later initialisers read the members, as the parameters have been moved from by then. That
// relies on m_text being declared before m_words and m_needle.
PaletteText::PaletteText(QString text, Snapshot snapshot, std::optional<QString> selectedAgentID)
    : m_text(std::move(text))
    , m_snapshot(std::move(snapshot))
    , m_selectedAgentID(std::move(selectedAgentID))
    , m_words(wordsOf(m_text))
    , m_needle(folded(trimmedOfBlanks(m_text)))
{
    const bool mentions = m_text.contains(u'@');
    for (qsizetype i = 0; i < m_snapshot.agents.size(); ++i) {
        if (!isTarget(m_snapshot.agents[i]))
            continue;
        // Indices stay valid because m_snapshot isn't changed after this. The keys are skipped
        // when the text holds no '@', so read m_targetKeys only after finding a mention.
        m_targets.append(i);
        if (mentions)
            m_targetKeys.append(mentionKey(m_snapshot.agents[i].name));
    }
    // Goes backwards because insert replaces an earlier value: of two projects with one id, the
    // first in the snapshot is left.
    for (qsizetype i = m_snapshot.projects.size() - 1; i >= 0; --i)
        m_projectIndex.insert(m_snapshot.projects[i].id, i);
}

const QSet<QString> &PaletteText::everyone()
{
    static const QSet<QString> names{QStringLiteral("todos"), QStringLiteral("all"), QStringLiteral("everyone")};
    return names;
}

QList<Agent> PaletteText::targets() const
{
    QList<Agent> out;
    out.reserve(m_targets.size());
    for (const qsizetype i : m_targets)
        out.append(m_snapshot.agents[i]);
    return out;
}

std::optional<Agent> PaletteText::selectedTarget() const
{
    if (!m_selectedAgentID)
        return std::nullopt;
    const Agent *found = m_snapshot.findAgent(*m_selectedAgentID);
    if (!found || !isTarget(*found))
        return std::nullopt;
    return *found;
}

qsizetype PaletteText::typedMentionStart() const
{
    if (m_text.isEmpty() || m_text.back().isSpace())
        return -1;
    // The last character isn't blank here, so the walk back stops at the start of the last word:
    // 'hola @we' gives 5, while 'hola we' gives -1.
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

    // Each candidate as shown and in the lowercase it is compared in, in candidate order.
    QList<std::pair<QString, QString>> candidates{{everyoneSuggestion, everyoneSuggestion.toLower()}};
    for (qsizetype i = 0; i < m_targets.size(); ++i)
        candidates.append({target(i).name, m_targetKeys[i]});
    // A project whose key is a target's or one of everyone's isn't offered, since recipients would
    // read that mention as the agent or as everyone.
    QSet<QString> taken(m_targetKeys.begin(), m_targetKeys.end());
    taken.unite(everyone());
    taken.insert(everyoneSuggestion.toLower());
    for (const Project &project : m_snapshot.projects) {
        const QString key = mentionKey(project.name);
        if (!taken.contains(key))
            candidates.append({project.name, key});
    }

    QStringList out;
    for (const auto &[name, key] : candidates) {
        if (out.size() == 6)
            break;
        if (key.startsWith(*typed))
            out.append(dashed(name));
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
    if (names.isEmpty())
        return {};
    const QSet<QString> targetKeys(m_targetKeys.begin(), m_targetKeys.end());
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
    // A lone '@' counts as a mention with an empty name, so it already turns off the fallback to
    // the selected target.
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
    // Going through the targets rather than the names gives snapshot order and adds an agent once,
    // even when both it and its project are mentioned.
    for (qsizetype i = 0; i < m_targets.size(); ++i) {
        const Agent &agent = target(i);
        if (names.contains(m_targetKeys[i]) || projectIDs.contains(agent.projectId))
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
    if (isBlank())
        return true;
    const QString &query = m_needle;
    const QString haystack = folded(title);
    if (haystack.startsWith(query))
        return true;
    // Position 0 was tested above. In the folded title 'web app' the needle 'ap' fits at 4; 'pp'
    // fits nowhere, as it follows a letter.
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
    const auto it = m_projectIndex.constFind(agent.projectId);
    return it == m_projectIndex.constEnd() ? QString() : m_snapshot.projects[*it].name;
}

} // namespace corvane
