/*
 * Pins down the business token, Base64 claims and a hex signature joined by a dot, and the
 * conditions under which an existing token is replaced. The tests write claim sets as text, wrap
 * them into tokens, pass those through the service and read the claims back. Times are whole
 * seconds from the fixture's clock, so expected expiries can be exact.
 */
#include "session_fixture.h"

#include <QMessageAuthenticationCode>
#include <QRegularExpression>

namespace {

class BusinessTokenTest : public SessionTest {
 protected:
  qint64 now() const { return clock->nowMs() / 1000; }
  // The uid goes in as raw JSON, so the caller picks its type: 7 gives a number, "8" with its
  // quotes gives text. A null app leaves the pair out.
  QByteArray claims(const QByteArray& uid, const QByteArray& app, qint64 exp) const {
    return "{\"uid\":" + uid + (app.isNull() ? QByteArray() : ",\"app\":\"" + app + "\"") +
           ",\"exp\":" + QByteArray::number(exp) + "}";
  }
};

TEST_F(BusinessTokenTest, NewTokenIsTheClaimSetAndItsSignature) {
  const QString token = service()._generateBusinessTokenForUid(42);
  const QStringList pieces = token.split(QLatin1Char('.'));
  ASSERT_EQ(pieces.size(), 2);
  const QByteArray claimText = QByteArray::fromBase64(pieces[0].toLatin1());
  // The lifetime is 30 days of 86400 seconds, 2592000 in all.
  EXPECT_EQ(claimText, "{\"uid\":42,\"app\":\"business\",\"iat\":" + QByteArray::number(now()) + ",\"exp\":" +
                           QByteArray::number(now() + 2592000) + "}");
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}\\z")).match(pieces[1]).hasMatch());
  // The HMAC covers the decoded claim text, not its Base64 form.
  EXPECT_EQ(pieces[1].toLatin1(),
            QMessageAuthenticationCode::hash(claimText, signingKey(), QCryptographicHash::Sha256).toHex());
}

TEST_F(BusinessTokenTest, UpgradeRenewsOnlyTokensThatNeedIt) {
  const QByteArray urlSafe = "{\"uid\":5,\"app\":\"x~~~\"}";
  // The case below proves something only if the two Base64 alphabets differ for this text, hence
  // the check for '-'. Its 22 bytes would also need padding.
  ASSERT_TRUE(urlSafe.toBase64(QByteArray::Base64UrlEncoding).contains('-'));
  // Renewal starts below one hour: 3600 seconds left keeps the token, 3599 replaces it. A token
  // whose claims give no positive integer uid is kept even when it has expired.
  struct Case {
    const char* name;
    QString token;
    qint64 renewedUid;  // 0: the token comes back unchanged
  } cases[] = {
      {"no dot", QStringLiteral("abcdef"), 0},
      {"three pieces", tokenWithClaims(claims("7", "business", now() - 10)) + QStringLiteral(".x"), 0},
      {"first piece not Base64", QStringLiteral("@@@.sig"), 0},
      {"first piece not an object", tokenWithClaims("[1,2]"), 0},
      {"valid for two hours", tokenWithClaims(claims("7", "business", now() + 7200)), 0},
      {"exactly one hour left", tokenWithClaims(claims("7", "business", now() + 3600)), 0},
      {"less than an hour left", tokenWithClaims(claims("7", "business", now() + 3599)), 7},
      {"another app", tokenWithClaims(claims("7", "pos", now() + 7200)), 7},
      {"no app", tokenWithClaims(claims("7", QByteArray(), now() + 7200)), 7},
      {"exp with a fraction", tokenWithClaims("{\"uid\":7,\"app\":\"business\",\"exp\":1.5}"), 7},
      {"uid as text", tokenWithClaims(claims("\"8\"", "pos", now() + 7200)), 8},
      {"no uid", tokenWithClaims("{\"app\":\"pos\",\"exp\":1}"), 0},
      {"uid 0", tokenWithClaims(claims("0", "pos", 1)), 0},
      {"negative uid", tokenWithClaims(claims("-3", "pos", 1)), 0},
      {"uid not an integer", tokenWithClaims(claims("\"abc\"", "pos", 1)), 0},
      {"URL-safe, no padding", tokenWithClaims(urlSafe, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString result = service()._upgradeTokenIfNeeded(c.token);
    if (c.renewedUid == 0) {
      EXPECT_EQ(result, c.token);
    } else {
      const Json renewed = claimsOf(result);
      EXPECT_EQ(JsonValues::integer(renewed, {"uid"}, 0), c.renewedUid);
      EXPECT_EQ(JsonValues::integer(renewed, {"exp"}, 0), now() + 2592000);
    }
  }
}

TEST_F(BusinessTokenTest, WithoutASigningKeyTheTokenIsKept) {
  AppSettings::instance().overrideSigningKey(QByteArray());
  // Expired ten seconds ago, so only the missing key can keep it from being renewed.
  const QString expiring = tokenWithClaims(claims("7", "business", now() - 10));
  EXPECT_EQ(service()._upgradeTokenIfNeeded(expiring), expiring);
}

}  // namespace
