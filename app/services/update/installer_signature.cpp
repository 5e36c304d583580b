/*
 * Checks a file against a detached Ed25519 signature with OpenSSL and words the verdict in
 * Spanish. verifyFile settles its inputs first, in the order key, signature, file, so the verdict
 * names the first one that failed; only then is the content verified. Key and signature may each
 * come in two encodings, told apart by the helpers.
 */
#include "services/update/installer_signature.h"

#include <QFile>
#include <memory>
#include <optional>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

constexpr int kKeyBytes = 32;
constexpr int kSignatureBytes = 64;

using PublicKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

PublicKey readPublicKey(const QByteArray& text) {
  if (text.contains("-----BEGIN")) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(text.constData(), int(text.size())), &BIO_free);
    PublicKey key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr, &EVP_PKEY_free);
    // PEM can hold other key types, which this test turns away.
    if (key && EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) key.reset();
    return key;
  }
  // Strict decoding fails on stray line breaks, so the caller has to trim the text.
  const auto raw = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
  if (!raw || raw.decoded.size() != kKeyBytes) return PublicKey(nullptr, &EVP_PKEY_free);
  return PublicKey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                               reinterpret_cast<const unsigned char*>(raw.decoded.constData()), kKeyBytes),
                   &EVP_PKEY_free);
}

std::optional<QByteArray> readSignature(const QByteArray& bytes) {
  // Tested untrimmed, since raw signature bytes may happen to be whitespace. Base64 text of 64
  // characters decodes to 48 bytes at most, so the two forms cannot be confused.
  if (bytes.size() == kSignatureBytes) return bytes;
  const auto decoded = QByteArray::fromBase64Encoding(bytes.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
  if (decoded && decoded.decoded.size() == kSignatureBytes) return decoded.decoded;
  return std::nullopt;
}

}  // namespace

InstallerSignature::Verdict InstallerSignature::verifyFile(const QString& path, const QByteArray& signature,
                                                           const QByteArray& publicKey) {
  if (publicKey.trimmed().isEmpty()) return Verdict::NoKey;
  const PublicKey key = readPublicKey(publicKey.trimmed());
  if (!key) return Verdict::BadKey;
  const std::optional<QByteArray> sig = readSignature(signature);
  if (!sig) return Verdict::BadSignature;

  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return Verdict::Unreadable;
  const qint64 size = file.size();
  // An empty file cannot be mapped, so it is verified as zero bytes at a valid address.
  static const unsigned char kNothing = 0;
  const unsigned char* data = size > 0 ? file.map(0, size) : &kNothing;
  if (!data) return Verdict::Unreadable;

  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  // Ed25519 takes no separate digest and needs the whole message in one call, hence the null type
  // and the mapping. Results other than 1, errors included, end as Mismatch.
  const bool valid = context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
                     EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(sig->constData()),
                                      size_t(sig->size()), data, size_t(size)) == 1;
  return valid ? Verdict::Valid : Verdict::Mismatch;
}

QString InstallerSignature::reason(Verdict verdict) {
  switch (verdict) {
    case Verdict::Valid:
      return {};
    case Verdict::NoKey:
      return QStringLiteral("falta la clave pública de actualizaciones (IXA_UPDATE_PUBLIC_KEY), no se puede comprobar la firma");
    case Verdict::BadKey:
      return QStringLiteral("la clave pública de actualizaciones no es válida");
    case Verdict::BadSignature:
      return QStringLiteral("la firma del instalador falta o no es válida");
    case Verdict::Mismatch:
      return QStringLiteral("la firma no corresponde al instalador descargado");
    case Verdict::Unreadable:
      return QStringLiteral("no se pudo leer el instalador descargado");
  }
  return {};
}
