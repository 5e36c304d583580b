#pragma once
// The platform's server as far as the application needs it on a machine without it: sample users
// of one company answering login, me, get_mascot_config and credits_overview. Tokens it issues
// are business tokens under the run's signing key, and session operations check them.
#include "support/fake_backend.h"

#include <QByteArray>
#include <QString>
#include <optional>

struct StandInAccount {
  // The first sample user's login; the others keep theirs.
  QString userName;
  // Every sample user's password.
  QString password;
  QByteArray signingKey;
};

// A sample user: each has an id, name and e-mail of their own, so two can share a PC.
struct StandInPerson {
  qint64 uid = 0;
  QString login;
  QString name;
  QString email;
};

class StandIn {
 public:
  static constexpr qint64 kSampleUid = 1024;
  // The second sample user's login.
  static constexpr const char* kSecondLogin = "luis.paz";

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
  // Whose unexpired token, issued here, the request carries; nullopt for anybody else's.
  std::optional<StandInPerson> signedIn(const FakeRequest& request) const;
  bool isSignedIn(const FakeRequest& request) const { return signedIn(request).has_value(); }
  static Json userOf(const StandInPerson& person);

  StandInAccount _account;
  QList<StandInPerson> _people;
  // The actions carried out since start, newest first, kept in the charges as the server keeps them.
  Json _charged = Json::array();
};
