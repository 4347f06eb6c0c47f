#include "runner/StateStore.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

namespace corvane::runner {

QJsonObject StateStore::load() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject()) {
        qWarning("corvane-runner: %s is not a JSON object; starting empty", qPrintable(m_path));
        return {};
    }
    return document.object();
}

bool StateStore::save(const QJsonObject &state) const
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning("corvane-runner: cannot write %s: %s", qPrintable(m_path), qPrintable(file.errorString()));
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(state).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        qWarning("corvane-runner: cannot save %s: %s", qPrintable(m_path), qPrintable(file.errorString()));
        return false;
    }
    return true;
}

} // namespace corvane::runner
