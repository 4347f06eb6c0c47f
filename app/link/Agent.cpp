/*
 * Turns the fields the runner reports for an agent into the texts a user reads: its name, state,
 * current work, last words and program. The methods only read the agent and compute their text at
 * each call. Several choices rest on isDeep(), which separates conversation agents from terminals.
 * Missing values lead to a more general phrase or to no text at all, which the caller has to
 * handle.
 */
#include "link/Agent.h"

#include "link/Names.h"

#include "link/Blanks.h"
#include "link/Snapshot.h"

#include "NoticeText.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

#include <cmath>

namespace corvane {

namespace {

// Heading lines only frame a reply; the summary reads the rest unless nothing else is there.
QString withoutHeadings(const QString &text)
{
    // "# Plan", an empty line and "Done" give an empty line and "Done"; "# Plan" alone comes back
    // unchanged, because no other line has content.
    QStringList kept;
    bool anyContent = false;
    for (const QString &line : text.split(u'\n')) {
        const QString content = trimmedOfBlanks(line);
        if (content.startsWith(u'#'))
            continue;
        anyContent = anyContent || !content.isEmpty();
        kept << line;
    }
    return anyContent ? kept.join(u'\n') : text;
}

std::optional<QString> blockText(boardkit::NoticeText::Block block)
{
    using Block = boardkit::NoticeText::Block;
    switch (block) {
    case Block::code: return Agent::tr("Respondió con código");
    case Block::table: return Agent::tr("Respondió con una tabla");
    case Block::chart: return Agent::tr("Respondió con una gráfica");
    case Block::diagram: return Agent::tr("Respondió con un diagrama");
    }
    return std::nullopt;
}

} // namespace

bool isDeep(Agent::Kind kind)
{
    return kind == Agent::Kind::claude || kind == Agent::Kind::codex;
}

QString providerName(Agent::Kind kind)
{
    return kind == Agent::Kind::codex ? QStringLiteral("OpenAI") : QStringLiteral("Claude");
}

QString rawText(Agent::Kind kind)
{
    switch (kind) {
    case Agent::Kind::claude: return QStringLiteral("claude");
    case Agent::Kind::shell: return QStringLiteral("shell");
    case Agent::Kind::codex: return QStringLiteral("codex");
    case Agent::Kind::cli: return QStringLiteral("cli");
    }
    return {};
}

std::optional<QString> newConversationCommand(Agent::Kind kind)
{
    switch (kind) {
    case Agent::Kind::claude: return QStringLiteral("/clear");
    case Agent::Kind::codex: return QStringLiteral("/new");
    case Agent::Kind::shell:
    case Agent::Kind::cli: break;
    }
    return std::nullopt;
}

QString Agent::Step::phrase() const
{
    // An empty subject counts as missing here, so a phrase never ends in a blank. `with`
    // dereferences the subject, so it may be called only when this is true.
    const bool hasSubject = subject && !subject->isEmpty();
    const auto with = [&](const char *text) { return QCoreApplication::translate("Agent.Step", text).arg(*subject); };
    const auto plain = [](const char *text) { return QCoreApplication::translate("Agent.Step", text); };

    // A command's subject is shown as it is, without a translated frame, and even when it is
    // empty. Unknown kinds fall through to the last line.
    if (kind == u"command")
        return subject ? *subject : plain("Corriendo un comando");
    if (kind == u"read")
        return hasSubject ? with("Leyendo %1") : plain("Leyendo archivos");
    if (kind == u"edit")
        return hasSubject ? with("Editando %1") : plain("Editando");
    if (kind == u"write")
        return hasSubject ? with("Escribiendo %1") : plain("Escribiendo un archivo");
    if (kind == u"search")
        return hasSubject ? with("Buscando «%1»") : plain("Buscando en el código");
    if (kind == u"find")
        return plain("Buscando archivos");
    if (kind == u"web")
        return hasSubject ? with("Buscando en la web: %1") : plain("Buscando en la web");
    if (kind == u"fetch")
        return hasSubject ? with("Abriendo %1") : plain("Abriendo una página");
    if (kind == u"delegate")
        return hasSubject ? with("Delegando: %1") : plain("Delegando una tarea");
    if (kind == u"plan")
        return plain("Actualizando su lista de pasos");
    if (kind == u"browser")
        return plain("Usando el navegador");
    return plain("Trabajando…");
}

QString Agent::shownName() const
{
    // The placeholder rule applies to conversation agents only; a terminal keeps showing its name
    // whatever the source says.
    if (nameSource == u"placeholder" && isDeep(kind))
        return tr("Conversación nueva");
    return Names::oneLine(name);
}

std::optional<QString> Agent::shownRole() const
{
    if (!role || role->trimmed().isEmpty())
        return std::nullopt;
    return role;
}

QString Agent::workPhrase() const
{
    if (step)
        return step->phrase();
    // Only a conversation tool thinks; another program is known to work only by what it prints.
    return isDeep(kind) ? tr("Pensando…") : tr("Trabajando…");
}

QString Agent::stateLabel() const
{
    // The limit mark alone is not enough: in any other status the ordinary label is shown, even
    // while atLimit is set.
    if (atLimit.value_or(false) && status == Status::ready)
        return tr("Espera el límite");
    return label(status);
}

std::optional<QString> Agent::limitResetText(const QDateTime &now) const
{
    if (!limitUntil)
        return std::nullopt;
    // Far beyond any calendar (the runner's number is not checked): no text rather than an overflow.
    const double msecs = *limitUntil * 1000.0;
    // The negated comparison refuses NaN as well. 1e17 is below the qint64 maximum of about
    // 9.2e18, so the cast that follows cannot overflow.
    if (!(std::abs(msecs) < 1e17))
        return std::nullopt;
    const QLocale locale;
    const QDateTime until = QDateTime::fromMSecsSinceEpoch(qint64(msecs));
    // The threshold is 20 hours in milliseconds. A hold ending in 21 hours also gets the weekday,
    // since its clock time alone could be taken for today's; one ending in 2 hours, or already
    // over, gets the time only.
    if (now.msecsTo(until) > 72000 * 1000) {
        // The locale's short time already carries the day-period mark where it uses a 12-hour clock.
        return locale.toString(until, QStringLiteral("ddd ") + locale.timeFormat(QLocale::ShortFormat));
    }
    return locale.toString(until.time(), QLocale::ShortFormat);
}

std::optional<QString> Agent::said(int limit) const
{
    // The detail stands in only when there is no last message; an empty message is still used.
    std::optional<QString> text = lastMessage ? lastMessage : detail;
    std::optional<std::string> body;
    if (text) {
        if (artifactUrl) {
            // The bracketed form has to go first: removing the bare address before it would leave
            // "<>" in the text.
            text->remove(u'<' + *artifactUrl + u'>');
            if (!artifactUrl->isEmpty())
                text->remove(*artifactUrl);
        }
        body = withoutHeadings(*text).toStdString();
    }

    const auto summary = boardkit::NoticeText::summary(body, limit);
    QString line = QString::fromStdString(summary.text);
    // A closing colon announces something the single line no longer shows, so "Changes:" becomes
    // "Changes.". A line of just ":" becomes ".", which the next check treats as no text.
    if (line.endsWith(u':'))
        line = trimmedOfBlanks(QStringView(line).chopped(1)) + u'.';
    if (!line.isEmpty() && line != u".")
        return line;
    if (summary.only)
        return blockText(*summary.only);
    return std::nullopt;
}

QString Agent::cliName(const Snapshot &snapshot) const
{
    switch (kind) {
    case Kind::claude: return QStringLiteral("Claude Code");
    case Kind::codex: return QStringLiteral("Codex");
    case Kind::shell: return tr("Terminal");
    case Kind::cli: break;
    }
    if (!cli)
        return QStringLiteral("CLI");
    // The registered name wins over the command, so the list is searched by id before the command
    // is examined.
    if (snapshot.clis) {
        for (const CliInfo &info : *snapshot.clis) {
            if (info.id == cli->id)
                return info.name;
        }
    }
    // An unregistered tool is named after the program its command starts.
    const QStringList words = cli->command.value_or(QString()).split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("CLI");
    // "/usr/bin/tool --fast" gives "tool". A first word made only of slashes has no levels and
    // gives "/".
    const QStringList levels = words.first().split(u'/', Qt::SkipEmptyParts);
    return levels.isEmpty() ? QStringLiteral("/") : levels.last();
}

} // namespace corvane
