/*
 * Chooses between the reported Claude models and a built-in list that is created once, on first
 * use.
 */
#include "link/Catalogues.h"

namespace corvane {

const QList<ClaudeModel> &ClaudeModel::fallback()
{
    static const QList<ClaudeModel> models{
        {QStringLiteral("fable"), {}, QStringLiteral("Fable"), {}, {}},
        {QStringLiteral("opus"), {}, QStringLiteral("Opus"), {}, {}},
        {QStringLiteral("sonnet"), {}, QStringLiteral("Sonnet"), {}, {}},
        {QStringLiteral("haiku"), {}, QStringLiteral("Haiku"), {}, {}},
    };
    return models;
}

const QList<ClaudeModel> &ClaudeModel::catalogue(const std::optional<QList<ClaudeModel>> &reported)
{
    // An empty report counts as none. The reference may point into `reported`, which must outlive
    // it.
    return reported && !reported->isEmpty() ? *reported : fallback();
}

} // namespace corvane
