/*
 * Mints, reads and checks two-piece signed tokens, and lets the profile service swap one for a
 * fresh one. Minting and checking sign the decoded claim bytes, not their Base64 text, so
 * re-encoding the first piece in the other alphabet leaves the signature valid. The swap reads the
 * claims without checking the signature, then mints with the configured key and the current clock.
 */
#include "services/session/business_token.h"

#include "core/app_settings.h"
#include "core/clock.h"
#include "services/session/profile_service.h"

#include <QMessageAuthenticationCode>
#include <openssl/crypto.h>

namespace {
constexpr qint64 kRenewWithinSeconds = 3600;

QByteArray signatureOf(const QByteArray& claimBytes, const QByteArray& key) {
  return QMessageAuthenticationCode::hash(claimBytes, key, QCryptographicHash::Sha256).toHex();
}

// The first piece's bytes, standard or URL-safe alphabet, padding optional.
std::optional<QByteArray> claimBytesOf(const QString& token) {
  const QStringList pieces = token.trimmed().split(QLatin1Char('.'));
  if (pieces.size() != 2) return std::nullopt;
  QByteArray piece = pieces.first().toLatin1();
  // Both alphabets become the standard one before padding to a multiple of four: a 6-character
  // piece gains two '='.
  piece.replace('-', '+').replace('_', '/');
  while (piece.size() % 4 != 0) piece.append('=');
  auto decoded = QByteArray::fromBase64Encoding(piece, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  return *decoded;
}
}  // namespace

namespace BusinessToken {

QString mint(qint64 uid, qint64 issuedAt, const QByteArray& key) {
  // Written by hand so that key order and spacing stay fixed, since the signature covers these
  // exact bytes.
  const QByteArray claimBytes = "{\"uid\":" + QByteArray::number(uid) + ",\"app\":\"business\",\"iat\":" +
                                QByteArray::number(issuedAt) + ",\"exp\":" +
                                QByteArray::number(issuedAt + kLifetimeSeconds) + '}';
  return QString::fromLatin1(claimBytes.toBase64() + '.' + signatureOf(claimBytes, key));
}

std::optional<Json> claims(const QString& token) {
  const auto claimBytes = claimBytesOf(token);
  if (!claimBytes) return std::nullopt;
  return JsonValues::parseObject(*claimBytes);
}

bool hasValidSignature(const QString& token, const QByteArray& key) {
  const auto claimBytes = claimBytesOf(token);
  if (!claimBytes || key.isEmpty()) return false;
  const QByteArray expected = signatureOf(*claimBytes, key);
  const QByteArray given = token.trimmed().section(QLatin1Char('.'), 1).toLatin1();
  // CRYPTO_memcmp reads the same length from both sides, so sizes are compared first; its time
  // does not depend on where they differ. Upper-case hex digits do not match.
  return given.size() == expected.size() && CRYPTO_memcmp(given.constData(), expected.constData(), given.size()) == 0;
}

}  // namespace BusinessToken

QString ProfileService::_generateBusinessTokenForUid(qint64 uid) const {
  return BusinessToken::mint(uid, Clock::instance().nowMs() / 1000, AppSettings::instance().tokenSigningKey());
}

QString ProfileService::_upgradeTokenIfNeeded(const QString& token) const {
  // Without the signing key a minted token could only be refused: keep the one we have.
  if (AppSettings::instance().tokenSigningKey().isEmpty()) return token;
  const std::optional<Json> claims = BusinessToken::claims(token);
  if (!claims) return token;
  const qint64 uid = JsonValues::integer(*claims, {"uid"}, 0);
  const QString app = JsonValues::text(*claims, {"app"});
  const qint64 exp = JsonValues::integer(*claims, {"exp"}, 0);
  const qint64 now = Clock::instance().nowMs() / 1000;
  // With now at 1000000, an exp of 1003599 is renewed and 1003600 is kept. A missing exp counts as
  // 0 and is renewed; without a positive uid the token stays as it is.
  if (uid > 0 && (app != QLatin1String("business") || exp < now + kRenewWithinSeconds)) {
    return _generateBusinessTokenForUid(uid);
  }
  return token;
}
