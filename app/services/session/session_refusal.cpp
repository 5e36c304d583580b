/*
 * Decides from a reply's status and its error code, compared trimmed and in lower case, whether
 * the session token was refused, and holds the one object that announces it.
 */
#include "services/session/session_refusal.h"

#include <QStringList>

SessionRefusal& SessionRefusal::instance() {
  static SessionRefusal* refusal = new SessionRefusal;
  return *refusal;
}

bool SessionRefusal::refuses(int httpStatus, const Json& data) {
  if (httpStatus == 401) return true;
  if (!data.is_object()) return false;
  static const QStringList kTokenCodes = {QStringLiteral("invalid_token"), QStringLiteral("token_invalid"),
                                          QStringLiteral("token_expired"), QStringLiteral("expired_token")};
  return kTokenCodes.contains(JsonValues::text(data, {"error_code"}).trimmed().toLower());
}
