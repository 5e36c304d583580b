#pragma once
// The business token: Base64 of a small claim set {"uid":U,"app":"business","iat":I,"exp":E}, a
// dot, and the HMAC-SHA256 of the claims under the signing key as 64 lower-case hex digits.
#include "core/json.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace BusinessToken {

constexpr qint64 kLifetimeSeconds = 2592000;

// A token for `uid` issued at `issuedAt` (whole seconds since the epoch).
QString mint(qint64 uid, qint64 issuedAt, const QByteArray& key);
// The claim set of a two-piece token, without checking its signature; nullopt when the first
// piece is not Base64 (standard or URL-safe, padding optional) of a JSON object.
std::optional<Json> claims(const QString& token);
// Whether the token's signature is the one `key` gives its claims (the local stand-in checks the
// tokens it issued; the application itself never verifies).
bool hasValidSignature(const QString& token, const QByteArray& key);

}  // namespace BusinessToken
