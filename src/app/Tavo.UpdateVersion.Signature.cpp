/*
 * Checks update installers against an Ed25519 public key compiled into the program. UpdateKey
 * parses the built-in PEM text once and keeps the result for the rest of the run; HasUpdateKey and
 * CheckUpdateSignature both read that result. CheckUpdateSignatureOfFile reads a whole file and
 * hands its bytes to CheckUpdateSignature. Each check returns an empty string when the signature
 * verifies and a short Portuguese reason otherwise, so callers only test isEmpty().
 */
#include "app/Tavo.UpdateVersion.Signature.h"

#include "app/Tavo.UpdateKey.h" // generated: the public key given to the build

#include <QFile>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace tavo {

namespace {

// Deleters for std::unique_ptr, so each OpenSSL object is freed on every return path, including
// the early ones.
struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};

// An Ed25519 signature is always 64 bytes, so a signature of any other length is refused before
// OpenSSL is called.
constexpr int SignatureSize = 64;

// The compiled-in key, read once; nullptr when the build was given none or it
// is not an Ed25519 key.
EVP_PKEY* UpdateKey()
{
    // A function-local static is built once, on first use, even when several threads call at the
    // same time; the key is freed when the program exits.
    static const std::unique_ptr<EVP_PKEY, KeyDeleter> key = []() -> std::unique_ptr<EVP_PKEY, KeyDeleter> {
        const QByteArray pem(UpdatePublicKeyPem);
        // An empty or whitespace-only PEM means the build was given no key, and every later check
        // refuses.
        if (pem.trimmed().isEmpty())
            return nullptr;
        std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())));
        std::unique_ptr<EVP_PKEY, KeyDeleter> read(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
        // Keys of any other type are rejected, so the verification below only ever does Ed25519.
        if (!read || EVP_PKEY_get_id(read.get()) != EVP_PKEY_ED25519)
            return nullptr;
        return read;
    }();
    return key.get();
}

} // namespace

QString UpdateSignatureUrl(const QString& link)
{
    return link + QStringLiteral(".sig");
}

bool HasUpdateKey()
{
    return UpdateKey() != nullptr;
}

QString CheckUpdateSignature(const QByteArray& content, const QByteArray& signature)
{
    EVP_PKEY* key = UpdateKey();
    if (key == nullptr)
        return QStringLiteral("este programa não tem a chave de verificação das atualizações");
    if (signature.size() != SignatureSize)
        return QStringLiteral("a assinatura digital não confere com o instalador");
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
    // Ed25519 is verified in one pass with no digest, hence the null digest in the init call. Only
    // a result of 1 counts; 0 (mismatch) and negative values (errors) both refuse.
    const bool verified =
        context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key) == 1 &&
        EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                         static_cast<size_t>(signature.size()), reinterpret_cast<const unsigned char*>(content.constData()),
                         static_cast<size_t>(content.size())) == 1;
    return verified ? QString() : QStringLiteral("a assinatura digital não confere com o instalador");
}

QString CheckUpdateSignatureOfFile(const QString& installer, const QByteArray& signature)
{
    QFile file(installer);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("o instalador não pôde ser lido: ") + file.errorString();
    // The whole installer is read into memory, because one-pass verification needs the complete
    // message.
    return CheckUpdateSignature(file.readAll(), signature);
}

} // namespace tavo
