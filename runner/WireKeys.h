#pragma once

#include <QString>

// Keys of the runner's JSON documents that several of its parts write or read, so that a
// document is spelled the same wherever it is made or taken apart.
namespace corvane::runner::key {

inline const QString id = QStringLiteral("id");
inline const QString name = QStringLiteral("name");
inline const QString path = QStringLiteral("path");
inline const QString kind = QStringLiteral("kind");
inline const QString status = QStringLiteral("status");
inline const QString prompt = QStringLiteral("prompt");
inline const QString projectId = QStringLiteral("project_id");
inline const QString projects = QStringLiteral("projects");
inline const QString agents = QStringLiteral("agents");
inline const QString routines = QStringLiteral("routines");
inline const QString accounts = QStringLiteral("accounts");
inline const QString settings = QStringLiteral("settings");

} // namespace corvane::runner::key
