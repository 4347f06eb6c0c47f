/*
 * Derives what a card shows from one agent, the unseen ids and the project list.
 * InboxCardModel::of fills the fields once, and the accessors compute texts and links from them on
 * demand, so they rely on the model having been built there. Request texts go through Excerpt::of
 * or change, which cut them and count the lines left out; an unseen reply goes through lastLines
 * instead. Optional results are empty when there is nothing to show, so a caller can drop that
 * part.
 */
#include "shell/InboxCardModel.h"

#include "card/StatusSummary.h"
#include "link/Plural.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace corvane {

namespace {

// Lines kept as the text has them, empty ones included.
QStringList linesOf(const QString &text)
{
    // Empty text still gives one empty line, and a final line break adds one: "a\n" counts as two
    // lines.
    return text.split(u'\n');
}

bool present(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace

// Six lines with a limit of 4 give the first four and hiddenLines 2. Text within the limit is
// returned as it came, which also keeps first() from being asked for more lines than there are.
Excerpt Excerpt::of(const QString &text, int lines)
{
    const QStringList all = linesOf(text);
    if (all.size() <= lines)
        return {text, 0};
    return {all.first(lines).join(u'\n'), int(all.size() - lines)};
}

QString Excerpt::hiddenMark() const
{
    if (hiddenLines == 0)
        return {};
    return Plural::of(hiddenLines, InboxCardModel::tr("+1 línea"), InboxCardModel::tr("+%1 líneas"));
}

bool InboxCardModel::asksSomething(const QString &toolName)
{
    return toolName == u"AskUserQuestion" || toolName == u"ExitPlanMode" || toolName.endsWith(u"__elicitation");
}

InboxCardModel InboxCardModel::of(const Agent &agent, const QSet<QString> &unseen, const QList<Project> &projects)
{
    InboxCardModel model;
    model.agent = agent;
    model.unseen = unseen.contains(agent.id);
    for (const Project &project : projects) {
        if (project.id == agent.projectId) {
            model.project = project;
            break;
        }
    }
    // Only the first pending permission is shown and answered; later ones have to wait until it
    // leaves the list.
    if (agent.permissions && !agent.permissions->isEmpty())
        model.question = agent.permissions->first();

    // Three answers fit only a request whose content can be displayed: a tool whose input yields
    // neither a subject nor a change stays unanswerable here, and the header button then points to
    // the agent's card.
    if (const auto &q = model.question) {
        model.answerable = !asksSomething(q->toolName) && q->toolInput
            && (q->toolInput->subject() || change(*q->toolInput));
    }

    // The first match wins, so the order matters: an agent in error that is also unseen reads as
    // failed, and an unseen result hides a later pull request state.
    const bool ready = agent.status == Status::ready;
    if (agent.status == Status::error)
        model.state = tr("Tuvo un error");
    else if (model.unseen)
        model.state = tr("Resultado nuevo");
    else if (!ready && model.question && asksSomething(model.question->toolName))
        model.state = tr("Te pregunta algo");
    else if (!ready)
        model.state = tr("Pide permiso");
    else if (agent.pullRequest && (agent.pullRequest->state == u"open" || agent.pullRequest->state == u"draft"))
        model.state = tr("Abrió un PR");
    else
        model.state = tr("Publicó algo");

    model.headerButton = model.question && !model.answerable ? tr("Contestar en su tarjeta") : tr("Ver tarjeta");
    return model;
}

QString InboxCardModel::asks() const
{
    if (!question)
        return {};
    if (question->toolName == u"Bash")
        return tr("Quiere correr");
    return tr("Quiere usar %1").arg(question->toolName);
}

std::optional<Excerpt> InboxCardModel::subject() const
{
    if (!question || !question->toolInput)
        return std::nullopt;
    if (const auto text = question->toolInput->subject())
        return Excerpt::of(*text, 4);
    return std::nullopt;
}

std::optional<Excerpt> InboxCardModel::changeBlock() const
{
    if (!question || !question->toolInput)
        return std::nullopt;
    return change(*question->toolInput);
}

std::optional<QString> InboxCardModel::description() const
{
    if (question && question->toolInput && present(question->toolInput->description))
        return question->toolInput->description;
    return std::nullopt;
}

std::optional<QString> InboxCardModel::middleText() const
{
    // The request takes this place on an answerable card.
    if (answerable)
        return std::nullopt;
    if (agent.status == Status::error)
        return StatusSummary::cause(agent);
    // An unseen result favours the last message, a seen one the detail. The other is used only
    // when the favoured one is unset; one that is set but empty gives no text.
    const std::optional<QString> &first = unseen ? agent.lastMessage : agent.detail;
    const std::optional<QString> &second = unseen ? agent.detail : agent.lastMessage;
    const std::optional<QString> chosen = first ? first : second;
    if (!present(chosen))
        return std::nullopt;
    return unseen ? lastLines(*chosen) : *chosen;
}

int InboxCardModel::middleLines() const
{
    // The error test mirrors middleText, where a failure cause comes before any reply: an unseen
    // agent in error gets 5 lines, not 3.
    return unseen && agent.status != Status::error ? 3 : 5;
}

std::optional<QUrl> InboxCardModel::pullRequestLink() const
{
    if (agent.status != Status::ready || !agent.pullRequest)
        return std::nullopt;
    if (agent.pullRequest->state != u"open" && agent.pullRequest->state != u"draft")
        return std::nullopt;
    // Strict parsing makes a malformed address invalid instead of having QUrl repair it.
    const QUrl url(agent.pullRequest->url, QUrl::StrictMode);
    // Only web addresses are opened from runner data.
    if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http"))
        return std::nullopt;
    return url;
}

QString InboxCardModel::pullRequestTitle() const
{
    return tr("Ver el PR %1").arg(QStringLiteral("#%1").arg(agent.pullRequest ? agent.pullRequest->number : 0));
}

std::optional<QUrl> InboxCardModel::artifactLink() const
{
    if (agent.status != Status::ready || !agent.artifactUrl)
        return std::nullopt;
    const QUrl url(*agent.artifactUrl, QUrl::StrictMode);
    // The whole host must match, so a subdomain is refused. The encoded form turns non-ASCII
    // letters into their ASCII spelling before comparing, so a look-alike letter does not match.
    if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http")
        || url.host(QUrl::FullyEncoded) != QLatin1String(artifactHost))
        return std::nullopt;
    return url;
}

std::optional<Excerpt> InboxCardModel::change(const Question::Input &input)
{
    // An edit wins over written content. Six old lines and nine new ones show 4 + 6 and hide 2 + 3
    // = 5; each side is cut by itself, so a long removal never pushes the added lines out.
    if (input.oldString && input.newString) {
        const QStringList removed = linesOf(*input.oldString);
        const QStringList added = linesOf(*input.newString);
        QStringList lines;
        for (const QString &line : removed.first(std::min<qsizetype>(removed.size(), 4)))
            lines.append(QStringLiteral("\u2212 ") + line);
        for (const QString &line : added.first(std::min<qsizetype>(added.size(), 6)))
            lines.append(QStringLiteral("+ ") + line);
        const int hidden = int(std::max<qsizetype>(removed.size() - 4, 0) + std::max<qsizetype>(added.size() - 6, 0));
        return Excerpt{lines.join(u'\n'), hidden};
    }
    if (input.content)
        return Excerpt::of(*input.content, 10);
    return std::nullopt;
}

// Each line loses its outer blanks first, then Markdown marks at both ends, and lines made only of
// marks, such as "---", vanish before the last two are picked. "  ## Listo: `a.cpp`" becomes
// "Listo: `a.cpp" here, and the final removals take the backtick left inside.
QString InboxCardModel::lastLines(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|[\n\v\f\r\u0085\u2028\u2029]"));
    static const QString marks = QStringLiteral("#*>-` ");
    QStringList kept;
    for (QString piece : text.split(breaks, Qt::SkipEmptyParts)) {
        qsizetype start = 0, end = piece.size();
        while (start < end && (piece[start] == u' ' || piece[start] == u'\t'))
            ++start;
        while (end > start && (piece[end - 1] == u' ' || piece[end - 1] == u'\t'))
            --end;
        while (start < end && marks.contains(piece[start]))
            ++start;
        while (end > start && marks.contains(piece[end - 1]))
            --end;
        if (end > start)
            kept.append(piece.mid(start, end - start));
    }
    // The lower bound of 0 covers replies with fewer than two kept lines.
    QString joined = kept.mid(std::max<qsizetype>(kept.size() - 2, 0)).join(u'\n');
    joined.remove(QStringLiteral("**"));
    joined.remove(u'`');
    return joined;
}

} // namespace corvane
