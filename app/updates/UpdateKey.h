#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <optional>

struct evp_pkey_st;

namespace corvane {

// The Ed25519 public key that release archives are signed for.
class UpdateKey {
public:
    // A PEM "PUBLIC KEY" block holding an Ed25519 key; nothing for anything else.
    static std::optional<UpdateKey> fromPem(QByteArrayView pem);

    bool verifies(QByteArrayView message, QByteArrayView signature) const;

private:
    UpdateKey() = default;

    std::shared_ptr<evp_pkey_st> m_key;
};

} // namespace corvane
