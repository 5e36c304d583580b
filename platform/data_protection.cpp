/*
 * Encrypts small pieces of data with AES-256-GCM under a key stored in a file, and gives them back
 * only if they are unaltered. Both protect and unprotect first ask key(), which loads the key
 * file, creates it if absent, or replaces an unreadable one, and then holds the key in memory. The
 * protected text is the prefix followed by base64 of nonce, cipher text and tag, in that order.
 * Failures at any step come back as an empty optional.
 */
#include "platform/data_protection.h"

#include "platform/app_paths.h"
#include "platform/kept_aside.h"

#include <QFile>
#include <QtGlobal>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace {

// The prefix is also authenticated with the text, so a protected value cannot be moved to another version's form.
constexpr char kPrefix[] = "ixa-protected-v1:";
// Sizes in bytes: an AES-256 key, the usual GCM nonce and the full GCM tag. The last two also fix
// the layout of stored text, so changing them makes existing text unreadable.
constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

// Not owned: whoever installs it must keep it alive until it is replaced or reset to null.
DataProtection* overrideInstance = nullptr;

QByteArray prefix() { return QByteArray(kPrefix); }

std::optional<QByteArray> randomBytes(int count) {
  QByteArray bytes(count, Qt::Uninitialized);
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1)
    return std::nullopt;
  return bytes;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

auto bytesOf(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }
auto bytesOf(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }

// A key others may read is narrowed to its owner before use (said once per run); one that cannot
// be narrowed is not used.
bool ownerOnly(int fd, const struct stat& info) {
  if ((info.st_mode & 0077) == 0)
    return true;
  if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
    return false;
  static bool told = false;
  if (!told) {
    told = true;
    qWarning("[DataProtection] key file open to other users: its mode is now 0600");
  }
  return true;
}

std::optional<QByteArray> readKeyFile(const QByteArray& path) {
  // O_NOFOLLOW refuses a symbolic link in the file's place. The checks below use the open
  // descriptor, so they concern the very file that is read.
  const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return std::nullopt;
  // One byte of extra room exposes a file that is too long: it reads as 33 bytes and is refused,
  // just like a short one.
  QByteArray key(kKeySize + 1, Qt::Uninitialized);
  struct stat info {};
  ssize_t got = -1;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && ownerOnly(fd, info))
    got = ::read(fd, key.data(), key.size());
  ::close(fd);
  if (got != kKeySize)
    return std::nullopt;
  key.truncate(kKeySize);
  return key;
}

// Writes a fresh key beside the final name with mode 0600 from the start, then links it in place;
// when another process got there first, its key wins and is read back.
std::optional<QByteArray> createKeyFile(const QByteArray& path) {
  auto key = randomBytes(kKeySize);
  if (!key)
    return std::nullopt;
  // The process id keeps two processes from sharing a temporary file; one left behind under the
  // same id is removed first, or O_EXCL would fail.
  const QByteArray temp = path + ".tmp." + QByteArray::number(::getpid());
  ::unlink(temp.constData());
  const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0)
    return std::nullopt;
  // Flushed before linking, so the final name does not appear ahead of the key's bytes.
  const bool written = ::write(fd, key->constData(), kKeySize) == kKeySize && ::fsync(fd) == 0;
  ::close(fd);
  // link() fails with EEXIST when the name is taken, where rename() would replace the other
  // process's key.
  const bool linked = written && ::link(temp.constData(), path.constData()) == 0;
  // errno must be read here, before the unlink below can change it.
  const bool lostRace = written && !linked && errno == EEXIST;
  ::unlink(temp.constData());
  if (linked)
    return key;
  return lostRace ? readKeyFile(path) : std::nullopt;
}

}  // namespace

DataProtection& DataProtection::instance() {
  if (overrideInstance)
    return *overrideInstance;
  static KeyFileDataProtection protection(AppPaths::configDir() + QStringLiteral("/protection.key"));
  return protection;
}

void DataProtection::setInstance(DataProtection* protection) { overrideInstance = protection; }

bool DataProtection::isProtected(const QByteArray& bytes) { return bytes.startsWith(prefix()); }

KeyFileDataProtection::KeyFileDataProtection(QString keyFilePath) : _keyFilePath(std::move(keyFilePath)) {}

std::optional<QByteArray> KeyFileDataProtection::key() {
  // The file is consulted only until a key is obtained; after a failure the next call tries again.
  if (_key.isEmpty()) {
    const QByteArray path = QFile::encodeName(_keyFilePath);
    auto loaded = readKeyFile(path);
    if (!loaded) {
      // An unreadable key may still guard data: it is kept aside, never written over, and replaced.
      struct stat info {};
      // lstat also reports a dangling symbolic link as present, so that is moved aside too.
      const bool present = ::lstat(path.constData(), &info) == 0;
      std::optional<QString> aside;
      if (present)
        aside = KeptAside::move(_keyFilePath);
      // If the old file could not be moved, no key is made and the caller gets none.
      if (!present || aside)
        loaded = createKeyFile(path);
      if (loaded && aside) {
        qWarning("[DataProtection] the key file could not be read: kept aside, a new key was made");
        _replacedKey = aside;
      }
    }
    if (!loaded)
      return std::nullopt;
    _key = *loaded;
  }
  return _key;
}

std::optional<QByteArray> KeyFileDataProtection::protect(const QByteArray& clear) {
  const auto key = this->key();
  // A fresh nonce for each call: reusing one under the same key would break GCM. It also makes
  // equal clear texts give different results.
  auto nonce = randomBytes(kNonceSize);
  CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  if (!key || !nonce || !context)
    return std::nullopt;
  QByteArray sealed = *nonce;
  // GCM keeps the text's length, so 5 clear bytes need 12 + 5 + 16 = 33, which is 44 base64
  // characters after the 17-character prefix.
  sealed.resize(kNonceSize + clear.size() + kTagSize);
  unsigned char* cipherText = bytesOf(sealed) + kNonceSize;
  const QByteArray aad = prefix();
  int length = 0;
  int finalLength = 0;
  // The order matters: the prefix goes in with a null output, as authenticated data only, before
  // the text, and the tag exists only after the final step.
  const bool ok =
      EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytesOf(*key), bytesOf(*nonce)) == 1 &&
      EVP_EncryptUpdate(context.get(), nullptr, &length, bytesOf(aad), int(aad.size())) == 1 &&
      EVP_EncryptUpdate(context.get(), cipherText, &length, bytesOf(clear), int(clear.size())) == 1 &&
      EVP_EncryptFinal_ex(context.get(), cipherText + length, &finalLength) == 1 &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, cipherText + clear.size()) == 1;
  if (!ok)
    return std::nullopt;
  return prefix() + sealed.toBase64();
}

std::optional<QByteArray> KeyFileDataProtection::unprotect(const QByteArray& protectedText) {
  if (!isProtected(protectedText))
    return std::nullopt;
  const auto decoded = QByteArray::fromBase64Encoding(protectedText.mid(prefix().size()), QByteArray::AbortOnBase64DecodingErrors);
  // Exactly 28 bytes is accepted: that is an empty clear text, with only nonce and tag.
  if (!decoded || decoded.decoded.size() < kNonceSize + kTagSize)
    return std::nullopt;
  const QByteArray sealed = decoded.decoded;
  // This may create a new key too; text sealed under another key then fails the tag check below.
  const auto key = this->key();
  CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  if (!key || !context)
    return std::nullopt;
  const int cipherSize = int(sealed.size()) - kNonceSize - kTagSize;
  const unsigned char* cipherText = bytesOf(sealed) + kNonceSize;
  QByteArray tag = sealed.right(kTagSize);
  QByteArray clear(cipherSize, Qt::Uninitialized);
  const QByteArray aad = prefix();
  int length = 0;
  int finalLength = 0;
  // The additional data must match what protect used. The update step writes clear bytes before
  // the tag is verified in the final step, so they are returned only when the whole chain
  // succeeds.
  const bool ok =
      EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytesOf(*key), bytesOf(sealed)) == 1 &&
      EVP_DecryptUpdate(context.get(), nullptr, &length, bytesOf(aad), int(aad.size())) == 1 &&
      EVP_DecryptUpdate(context.get(), bytesOf(clear), &length, cipherText, cipherSize) == 1 &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, bytesOf(tag)) == 1 &&
      EVP_DecryptFinal_ex(context.get(), bytesOf(clear) + length, &finalLength) == 1;
  if (!ok)
    return std::nullopt;
  return clear;
}
