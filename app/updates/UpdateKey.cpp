/*
 * Parses PEM text into an OpenSSL key, admits Ed25519 public keys alone, and checks signatures
 * with them.
 */
#include "updates/UpdateKey.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace corvane {

std::optional<UpdateKey> UpdateKey::fromPem(QByteArrayView pem)
{
    if (pem.isEmpty())
        return std::nullopt;
    const std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), int(pem.size())), BIO_free);
    if (!bio)
        return std::nullopt;
    EVP_PKEY *key = PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr);
    if (!key)
        return std::nullopt;
    // The PEM reader accepts other key types too, such as RSA, so the type is tested here. Nothing
    // owns the raw pointer yet, hence the free by hand.
    if (EVP_PKEY_get_base_id(key) != EVP_PKEY_ED25519) {
        EVP_PKEY_free(key);
        return std::nullopt;
    }
    UpdateKey result;
    // From here the shared pointer owns the key: copies of an UpdateKey share it, and the last one
    // frees it.
    result.m_key.reset(key, EVP_PKEY_free);
    return result;
}

bool UpdateKey::verifies(QByteArrayView message, QByteArrayView signature) const
{
    // Ed25519 signs the message itself (no separate digest), in one shot.
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // An Ed25519 signature is exactly 64 bytes long.
    if (!context || signature.size() != 64
        || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, m_key.get()) != 1)
        return false;
    // A mismatch gives 0 and other errors can give a negative number, so the result is compared
    // with 1 rather than taken as true.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.data()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char *>(message.data()),
                            size_t(message.size()))
        == 1;
}

} // namespace corvane
