#pragma once

#include "link/Account.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace corvane {

// A folder on the runner's machine in which an agent tool already held conversations and
// that is not a project yet; the runner offers these at GET "api/import".
struct ImportCandidate {
    QString path; // absolute, on the runner's machine; the identity and what is sent back
    QString name;
    std::optional<QString> remote;
    bool isGit = false;
    qint64 sessions = 0;
    double lastActive = 0; // seconds since 1970
    QList<Account::Provider> providers;
    bool suggested = false;

    // The runner's reply, whole or not at all: one malformed candidate spoils the list.
    static std::optional<QList<ImportCandidate>> decodeList(QByteArrayView json);

    friend bool operator==(const ImportCandidate &, const ImportCandidate &) = default;
};

} // namespace corvane
