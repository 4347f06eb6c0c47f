#include "link/Question.h"

namespace corvane {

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
    if (!toolInput)
        return toolName;
    auto detail = toolInput->subject();
    if (!detail)
        detail = toolInput->description;
    return detail ? toolName + QStringLiteral(": ") + *detail : toolName;
}

} // namespace corvane
