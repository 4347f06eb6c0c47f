/*
 * Decodes a folder listing all or nothing: one entry that is not a string rejects the whole
 * answer, while an empty array gives an empty list.
 */
#include "sheets/FolderReply.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace corvane {

std::optional<QStringList> decodeFolderReply(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isArray())
        return std::nullopt;
    QStringList folders;
    for (const QJsonValue &entry : document.array()) {
        if (!entry.isString())
            return std::nullopt;
        folders << entry.toString();
    }
    return folders;
}

} // namespace corvane
