/*
 * Turns the state of an agent into the text, category and stored values of a notice. failed(),
 * atLimit(), finished() and waiting() start from base(), which writes the subtitle and the agent's
 * identifier, then add a title, a body and, where buttons make sense, a category. The category and
 * the info keys are a contract with buttonsOf() and NoticeAnswers::respond(), so they must change
 * together. Wording that depends on causes, summaries or tools comes from NoticeText, which works
 * on std::string; the conversions to and from QString happen here.
 */
#include "awake/NoticeContent.h"

#include "awake/Notices.h"

#include <QCoreApplication>
#include <QLocale>
#include <QUrl>

#include <algorithm>

namespace corvane::NoticeTexts {

namespace {

using boardkit::NoticeText;

// Fixes the translation context, since these are free functions without a class to supply one.
QString tr(const char *text)
{
    return QCoreApplication::translate("NoticeTexts", text);
}

// Keeps an absent text absent instead of turning it into an empty string.
std::optional<std::string> utf8(const std::optional<QString> &text)
{
    return text ? std::optional(text->toStdString()) : std::nullopt;
}

// The common part of every agent notice: the subtitle of label, project and
// extra, and the agent it is about.
NoticeContent base(const Agent &agent, const QString &label, const std::optional<QString> &project,
                   const std::optional<QString> &extra)
{
    // Empty or missing parts are skipped, so no separator is left hanging: "Error" with project
    // "web" and no extra gives "Error · web".
    QStringList parts{label};
    for (const auto &part : {project, extra}) {
        if (part && !part->isEmpty())
            parts << *part;
    }
    NoticeContent content;
    content.subtitle = parts.join(QStringLiteral(" · "));
    content.info.insert(QStringLiteral("agent"), agent.id);
    return content;
}

// Describes what a permission request is about, from the most specific field to the most general:
// the command, then an address, path or search, then the description or free text.
QString detail(const Question &question)
{
    if (!question.toolInput)
        return body(std::nullopt);
    const Question::Input &input = *question.toolInput;
    if (input.command)
        return QString::fromStdString(NoticeText::command(input.command->toStdString(), 170));
    // The list holds pointers to the optionals, so the first star reaches the optional and the
    // second its text. The first field present wins, even if it is empty.
    for (const auto *value : {&input.url, &input.filePath, &input.notebookPath, &input.path, &input.query}) {
        if (*value)
            return **value;
    }
    return body(input.description ? input.description : input.text);
}

// The count includes the question shown: 1 adds nothing, 2 uses the singular sentence, and 3 gives
// "(y 2 preguntas más)".
QString countedQuestions(const QString &first, qsizetype count)
{
    QString text = QString::fromStdString(NoticeText::summary(first.toStdString(), 170).text);
    if (count == 2)
        text += u' ' + tr("(y una pregunta más)");
    else if (count >= 3)
        text += u' ' + tr("(y %1 preguntas más)").arg(count - 1);
    return text;
}

} // namespace

// The fixed sentences are used only when the summary is empty and names the one kind of block it
// found. An empty text without such a block stays empty, which finished() relies on to put in its
// own sentence.
QString body(const std::optional<QString> &text)
{
    const auto summary = NoticeText::summary(utf8(text), 170);
    if (summary.text.empty() && summary.only) {
        switch (*summary.only) {
        case NoticeText::Block::code: return tr("Respondió con código.");
        case NoticeText::Block::table: return tr("Respondió con una tabla.");
        case NoticeText::Block::chart: return tr("Respondió con una gráfica.");
        case NoticeText::Block::diagram: return tr("Respondió con un diagrama.");
        }
    }
    return QString::fromStdString(summary.text);
}

std::optional<QString> words(NoticeText::Cause cause, Agent::Kind provider)
{
    const auto sentence = NoticeText::words(cause, providerName(provider).toStdString());
    return sentence ? std::optional(QString::fromStdString(*sentence)) : std::nullopt;
}

// Phrases that take a value end in a space, because the value is appended directly. The kinds that
// go through `either` have a full sentence for when no value is known; the last four ignore the
// value.
QString asks(const QString &name, const NoticeText::Ask &ask)
{
    using Kind = NoticeText::Ask::Kind;
    const std::optional<QString> value = ask.text ? std::optional(QString::fromStdString(*ask.text)) : std::nullopt;
    const auto either = [&value](const char *with, const char *without) {
        return value ? tr(with) + *value : tr(without);
    };
    switch (ask.kind) {
    case Kind::edit: return name + either(" quiere editar ", " quiere editar un archivo");
    case Kind::create: return name + either(" quiere escribir ", " quiere escribir un archivo");
    case Kind::read: return name + either(" quiere leer ", " quiere leer un archivo");
    case Kind::fetch: return name + either(" quiere abrir ", " quiere abrir una página");
    case Kind::connector: return name + tr(" quiere usar ") + value.value_or(QString());
    case Kind::other: return name + tr(" pide permiso: ") + value.value_or(QString());
    case Kind::command: return name + tr(" quiere correr un comando");
    case Kind::webSearch: return name + tr(" quiere buscar en internet");
    case Kind::search: return name + tr(" quiere buscar en tus archivos");
    case Kind::subagent: return name + tr(" quiere lanzar un subagente");
    }
    return name;
}

// The same labels in the same order give the same identifier, so equal button sets share a
// category. The separator keeps "ab", "c" apart from "a", "bc". buttonsOf() recognises these
// categories by the "question." prefix.
QString questionCategory(const QStringList &options)
{
    // 64-bit FNV-1a of the labels joined by the unit separator.
    const QByteArray bytes = options.join(QChar(0x1F)).toUtf8();
    quint64 hash = 0xcbf29ce484222325ULL;
    for (const char byte : bytes) {
        // The cast matters for accented letters: where char is signed, their bytes are negative
        // and would be extended over the upper bits of the hash.
        hash ^= quint8(byte);
        // Meant to wrap around at 64 bits, which is well defined for an unsigned type.
        hash *= 0x100000001b3ULL;
    }
    return QStringLiteral("question.") + QString::number(hash, 36);
}

// A known cause gets its own sentence; otherwise the agent's detail is summarised. A crash offers
// a restart for any kind of agent, while a retry needs both a cause worth retrying and a deep
// kind. All other failures have no buttons.
NoticeContent failed(const Agent &agent, const std::optional<QString> &project)
{
    const NoticeText::Cause cause = NoticeText::cause(utf8(agent.detail));
    NoticeContent content = base(agent, tr("Error"), project, std::nullopt);
    content.title = agent.shownName() + tr(" se detuvo");
    content.body = words(cause, agent.kind).value_or(body(agent.detail));
    if (cause == NoticeText::Cause::crashed)
        content.category = QStringLiteral("restart");
    else if (NoticeText::retries(cause) && isDeep(agent.kind))
        content.category = QStringLiteral("retry");
    return content;
}

// Sets no category, so the notice has no buttons: the agent goes on by itself. The hour is named
// only when the reset time is known.
NoticeContent atLimit(const Agent &agent, const std::optional<QString> &project)
{
    NoticeContent content = base(agent, tr("Llegó al límite de uso"), project, std::nullopt);
    content.title = agent.shownName();
    if (const auto reset = agent.limitResetText())
        content.body = tr("Sigue solo a las ") + *reset + tr(", cuando se renueve.");
    else
        content.body = tr("Sigue solo cuando se renueve el límite.");
    return content;
}

NoticeContent finished(const Agent &agent, const std::optional<QString> &project, std::optional<double> took)
{
    const std::optional<QString> length = took ? std::optional(QString::fromStdString(NoticeText::duration(*took)))
                                               : std::nullopt;
    NoticeContent content = base(agent, tr("Terminó"), project, length);
    content.title = agent.shownName();
    content.body = body(agent.lastMessage);
    // A missing address gives an empty QUrl, which is not valid, so the check below fails and the
    // notice is treated as an ordinary finished turn.
    const QUrl link = agent.artifactUrl ? QUrl(*agent.artifactUrl) : QUrl();
    // Only a page on the artifact host gets the button, and only over https, so it always opens something.
    if (link.isValid() && link.scheme() == u"https" && link.host(QUrl::FullyEncoded) == QLatin1String(artifactHost)) {
        // buttonsOf() shows the open button only if this key is there, and respond() reads the
        // address from it.
        content.info.insert(QStringLiteral("link"), *agent.artifactUrl);
        content.category = QStringLiteral("artifact");
        if (content.body.isEmpty())
            content.body = tr("Publicó un artifact.");
    } else if (isDeep(agent.kind)) {
        // Other kinds of agent get neither category nor buttons.
        content.category = QStringLiteral("done");
    }
    return content;
}

// Chooses the notice by the tool behind the first pending permission: a question, a plan, a
// request for data, or a plain permission. Without a pending permission it shows only the agent's
// name and its last words.
NoticeContent waiting(const Agent &agent, const std::optional<QString> &project)
{
    NoticeContent content = base(agent, tr("Te espera"), project, std::nullopt);
    content.urgent = true;
    const QString name = agent.shownName();
    if (!agent.permissions || agent.permissions->isEmpty()) {
        content.title = name;
        content.body = body(agent.detail ? agent.detail : agent.lastMessage);
        return content;
    }
    // Only the first request is shown, and its identifier is kept because respond() needs it to
    // answer.
    const Question &question = agent.permissions->first();
    content.info.insert(QStringLiteral("question"), question.id);
    const auto &input = question.toolInput;
    if (question.toolName == u"AskUserQuestion") {
        QList<Question::Asked> asked;
        if (input && input->asked && input->asked->value)
            asked = *input->asked->value;
        content.title = name + tr(" te pregunta");
        content.body = asked.isEmpty() ? body(std::nullopt) : countedQuestions(asked.first().question, asked.size());
        // Buttons can settle just one single-choice question with one to four options. Several
        // questions, a multiple choice or a longer list leave the category empty, so the notice
        // has only text.
        if (asked.size() == 1 && !asked.first().multiSelect && !asked.first().options.isEmpty()
            && asked.first().options.size() <= 4) {
            // The question's text is the key under which respond() files the chosen label, so it
            // is stored unshortened, unlike the body.
            content.info.insert(QStringLiteral("asked"), asked.first().question);
            content.info.insert(QStringLiteral("options"), QStringList(asked.first().options));
            content.category = questionCategory(asked.first().options);
        }
    } else if (question.toolName == u"ExitPlanMode") {
        content.title = name + tr(" tiene un plan listo");
        content.body = body(input && input->planText ? input->planText->value : std::nullopt);
        content.category = QStringLiteral("plan");
    } else if (question.toolName.endsWith(QStringLiteral("__elicitation"))) {
        content.title = name + tr(" necesita un dato");
        // Prefers the request's description, then its text, then the agent's detail. No category
        // is set, so it has no buttons.
        content.body = input ? body(input->description ? input->description
                                        : input->text  ? input->text
                                                       : agent.detail)
                             : body(agent.detail);
    } else {
        // The first path present is used; it and the address let NoticeText::ask() name the target
        // in the title.
        const auto path = input ? (input->filePath           ? input->filePath
                                       : input->notebookPath ? input->notebookPath
                                                             : input->path)
                                : std::nullopt;
        const auto url = input ? input->url : std::nullopt;
        content.title = asks(name, NoticeText::ask(question.toolName.toStdString(), utf8(path), utf8(url)));
        content.body = detail(question);
        content.category = QStringLiteral("permission");
    }
    return content;
}

// Projects are listed once each and sorted, while names keep the order of the turns, repeats
// included.
NoticeContent digest(const QList<FinishedTurn> &turns)
{
    QStringList projects;
    QStringList names;
    for (const FinishedTurn &turn : turns) {
        if (turn.project && !turn.project->isEmpty() && !projects.contains(*turn.project))
            projects << *turn.project;
        names << turn.agent.shownName();
    }
    std::sort(projects.begin(), projects.end());
    const QLocale locale;
    NoticeContent content;
    content.title = tr("%1 agentes terminaron").arg(turns.size());
    // One or two projects are named and three or more become a count, such as "3 proyectos". With
    // no projects the subtitle is empty.
    content.subtitle = projects.size() >= 3 ? tr("%1 proyectos").arg(projects.size())
                                            : locale.createSeparatedList(projects);
    content.body = locale.createSeparatedList(names) + u'.';
    // There is no single agent to go to, so opening this notice leads to the inbox.
    content.info.insert(QStringLiteral("page"), QStringLiteral("inbox"));
    return content;
}

} // namespace corvane::NoticeTexts
