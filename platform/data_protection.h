#pragma once
#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>

// Protection at rest for the current user: what protect() gives can be read back only by the same
// user on the same machine. The protected form is ASCII text that starts with a fixed prefix, so
// clear text stored by an older version can still be told apart and read.
class DataProtection {
 public:
  virtual ~DataProtection() = default;

  // The current user's protection: on Linux AES-256-GCM under a key file in the config folder.
  // A Windows build gives its user data protection service behind this same interface.
  static DataProtection& instance();
  // Puts a fake in place for tests; null restores the real one.
  static void setInstance(DataProtection* protection);

  // Whether the bytes carry the protected form's prefix.
  static bool isProtected(const QByteArray& bytes);

  // None when protection is unavailable (for example the key cannot be made); callers then store
  // nothing rather than clear text.
  virtual std::optional<QByteArray> protect(const QByteArray& clear) = 0;
  // None for anything that is not intact protected text of this user: clear text, other users'
  // or tampered bytes, or a missing key. Never throws.
  virtual std::optional<QByteArray> unprotect(const QByteArray& protectedText) = 0;

  // Where a key that could not be read was kept when a new one replaced it, once; the caller tells
  // the user. None when nothing was replaced since the last call.
  virtual std::optional<QString> takeReplacedKey() { return std::nullopt; }
};

// AES-256-GCM under a random 32-byte key kept in a file only its owner may read (0600), made on
// first use. A key file that cannot be read is moved aside, never written over (what it protected
// may still be recovered with it), and a new key is made.
class KeyFileDataProtection : public DataProtection {
 public:
  explicit KeyFileDataProtection(QString keyFilePath);

  std::optional<QByteArray> protect(const QByteArray& clear) override;
  std::optional<QByteArray> unprotect(const QByteArray& protectedText) override;
  std::optional<QString> takeReplacedKey() override { return std::exchange(_replacedKey, std::nullopt); }

 private:
  std::optional<QByteArray> key();

  QString _keyFilePath;
  QByteArray _key;
  std::optional<QString> _replacedKey;
};
