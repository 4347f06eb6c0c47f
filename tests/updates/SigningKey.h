#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

struct evp_pkey_st;

namespace corvane::test {

// A throwaway Ed25519 key pair, made for one test: it signs what the release tooling would.
class SigningKey {
public:
    SigningKey();

    QByteArray publicPem() const;
    QByteArray privatePem() const;
    QByteArray sign(QByteArrayView message) const;

private:
    std::shared_ptr<evp_pkey_st> m_key;
};

} // namespace corvane::test
