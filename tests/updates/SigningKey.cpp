/*
 * Makes an Ed25519 key pair with OpenSSL when constructed, then hands out either half as PEM text
 * or signs messages with it. Both PEM exports go through one helper that collects what OpenSSL
 * writes in memory.
 */
#include "SigningKey.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <stdexcept>

namespace corvane::test {

namespace {

template <typename Write>
QByteArray pem(Write write)
{
    const std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    write(bio.get());
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    // The bytes still belong to the BIO, which is freed on return, so they are copied out here.
    return QByteArray(data, size);
}

} // namespace

SigningKey::SigningKey() : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free)
{
    if (!m_key)
        throw std::runtime_error("no Ed25519 key");
}

QByteArray SigningKey::publicPem() const
{
    return pem([&](BIO *bio) { PEM_write_bio_PUBKEY(bio, m_key.get()); });
}

QByteArray SigningKey::privatePem() const
{
    return pem([&](BIO *bio) { PEM_write_bio_PrivateKey(bio, m_key.get(), nullptr, nullptr, 0, nullptr, nullptr); });
}

QByteArray SigningKey::sign(QByteArrayView message) const
{
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    size_t length = 64;
    QByteArray signature(64, '\0');
    // The digest stays null because Ed25519 hashes the message itself; the whole message must then
    // go through one EVP_DigestSign call.
    EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, m_key.get());
    EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                   reinterpret_cast<const unsigned char *>(message.data()), size_t(message.size()));
    return signature;
}

} // namespace corvane::test
