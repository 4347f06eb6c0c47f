#include "link/Question.h"

#include "NoticeText.h"

#include <QCoreApplication>

namespace corvane {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Question", text);
}

QString oneLine(const std::optional<QString> &text)
{
    return text ? text->simplified() : QString();
}

// A plan is Markdown: its prose on one line, empty when it holds nothing but blocks.
QString planLine(const std::optional<QString> &markdown)
{
    if (!markdown)
        return {};
    return QString::fromStdString(boardkit::NoticeText::summary(markdown->toStdString(), 220).text);
}

} // namespace

std::optional<QString> Question::Input::subject() const
{
    for (const auto *field : {&command, &url, &query, &filePath, &notebookPath, &path, &text}) {
        if (*field)
            return *field;
    }
    return std::nullopt;
}

QString Question::summary() const
{
    // A question, a plan or a request for a value waits on the user's words, not on a tool's
    // permission: its line is what it asks.
    if (toolName == u"AskUserQuestion") {
        const bool asked = toolInput && toolInput->asked && toolInput->asked->value
            && !toolInput->asked->value->isEmpty();
        const QString first = asked ? oneLine(toolInput->asked->value->first().question) : QString();
        return first.isEmpty() ? tr("Te pregunta algo") : first;
    }
    if (toolName == u"ExitPlanMode") {
        const QString plan = toolInput && toolInput->planText ? planLine(toolInput->planText->value) : QString();
        return plan.isEmpty() ? tr("Tiene un plan listo") : tr("Tiene un plan listo: %1").arg(plan);
    }
    if (toolName.endsWith(u"__elicitation")) {
        const QString wanted = toolInput ? oneLine(toolInput->description ? toolInput->description : toolInput->text)
                                         : QString();
        return wanted.isEmpty() ? tr("Necesita un dato") : wanted;
    }
    if (!toolInput)
        return toolName;
    auto detail = toolInput->subject();
    if (!detail)
        detail = toolInput->description;
    return detail ? toolName + QStringLiteral(": ") + *detail : toolName;
}

} // namespace corvane
