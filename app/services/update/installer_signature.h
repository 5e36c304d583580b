#pragma once
// Checks a downloaded installer against its detached Ed25519 signature under the publisher's
// public key, which is a setting, never built in.
#include <QByteArray>
#include <QString>

class InstallerSignature {
 public:
  enum class Verdict { Valid, NoKey, BadKey, BadSignature, Mismatch, Unreadable };

  // `publicKey`: base64 of the raw 32-byte key, or a PEM public key. `signature`: the raw 64
  // bytes or their base64 text. The file is mapped, not read into memory.
  static Verdict verifyFile(const QString& path, const QByteArray& signature, const QByteArray& publicKey);

  // Why an installer was refused, in Spanish; empty for Valid.
  static QString reason(Verdict verdict);
};
