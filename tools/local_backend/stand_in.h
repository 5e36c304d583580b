#pragma once
// The platform's server as far as the application needs it on a machine without it: one sample
// user and company answering login, me, get_mascot_config and credits_overview. Tokens it issues
// are business tokens under the run's signing key, and session operations check them.
#include "support/fake_backend.h"

#include <QByteArray>
#include <QString>
#include <optional>

struct StandInAccount {
  QString userName;
  QString password;
  QByteArray signingKey;
};

class StandIn {
 public:
  static constexpr qint64 kSampleUid = 1024;

  StandIn(FakeBackend& backend, StandInAccount account);

  // The sample company as the platform's replies carry it.
  static Json sampleCompanies();
  static Json sampleCredits();
  static Json sampleMascotConfig();
  // The reply to an operation form's command (stand_in_forms.cpp), or nullopt for any other message.
  static std::optional<Json> formsReply(const QString& message, const QString& establishmentName);

 private:
  FakeReply login(const FakeRequest& request) const;
  FakeReply me(const FakeRequest& request) const;
  FakeReply creditsOverview(const FakeRequest& request) const;
  // The assistant: an answer by the question's topic (stand_in_chat.h), and the voucher e-mail.
  FakeReply agentChat(const FakeRequest& request);
  FakeReply voucherEmail(const FakeRequest& request) const;
  // The bearer token is one this stand-in issued and it has not expired.
  bool isSignedIn(const FakeRequest& request) const;
  Json sampleUser() const;

  StandInAccount _account;
  // The actions carried out since start, newest first, kept in the charges as the server keeps them.
  Json _charged = Json::array();
};
