#pragma once
// The signed-in fixture plus what the session's own tests need: a signing key of their own.
#include "signed_in_profile.h"

class SessionTest : public SignedInProfileTest {
 protected:
  void SetUp() override {
    SignedInProfileTest::SetUp();
    AppSettings::instance().overrideSigningKey(signingKey());
  }

  void TearDown() override {
    AppSettings::instance().overrideSigningKey(std::nullopt);
    SignedInProfileTest::TearDown();
  }

  static QByteArray signingKey() { return QByteArrayLiteral("session-tests-key-0123456789abcdefgh"); }

  // The claim set of a business token.
  static Json claimsOf(const QString& token) {
    const QByteArray piece = token.section(QLatin1Char('.'), 0, 0).toLatin1();
    return JsonValues::parseObject(QByteArray::fromBase64(piece)).value_or(Json());
  }

  static QString tokenWithClaims(const QByteArray& claimText, QByteArray::Base64Options options = QByteArray::Base64Encoding) {
    return QString::fromLatin1(claimText.toBase64(options) + ".0123abcd");
  }

  bool logged(const QString& prefix) const {
    return std::any_of(logLines.begin(), logLines.end(), [&](const QString& line) { return line.startsWith(prefix); });
  }
};
