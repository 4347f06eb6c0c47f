#pragma once

// The key of the one runner a benchmark's Store connects to, as a server of its list.
#include "platform/Keychain.h"

#include <QString>
#include <QUuid>

namespace corvane::bench {

class RunnerKey final : public platform::SecretStore {
public:
    explicit RunnerKey(QString key) : m_key(std::move(key)) {}
    QCoro::Task<std::optional<QString>> token(QUuid) override { co_return m_key; }
    QCoro::Task<std::optional<QString>> save(QString, QUuid) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> remove(QUuid) override { co_return std::nullopt; }

private:
    QString m_key;
};

} // namespace corvane::bench
