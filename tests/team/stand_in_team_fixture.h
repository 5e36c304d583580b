/*
 * Gives tests a logged-in user whose server they can cut off and bring back by changing the base
 * URL. SetUp depends on its order: the signing key is shared first, the server starts, the account
 * is registered and the URL is pointed at it, and only then can the login succeed. `scope` is read
 * last because it belongs to the company of that login.
 */
#pragma once
// Signed in through the local stand-in, which can then go away (a closed port) and come back.
#include "services/session/backend_request.h"
#include "stand_in.h"
#include "team_fixture.h"

inline const QString kSeller = QStringLiteral("ana.rios");
inline const QString kPassword = QStringLiteral("pw-team-1");

class OfflineWorkTest : public TeamTest {
 protected:
  void SetUp() override {
    TeamTest::SetUp();
    AppSettings::instance().overrideSigningKey(kKey);
    ASSERT_TRUE(server.start());
    standIn.emplace(server, StandInAccount{kSeller, kPassword, kKey});
    back();
    ASSERT_TRUE(QCoro::waitFor(service().login(kSeller, kPassword)).success);
    scope = agent()._currentCompanyScopeKey();
  }
  void TearDown() override {
    AppSettings::instance().overrideSigningKey(std::nullopt);
    TeamTest::TearDown();
  }

  void down() { AppSettings::instance().overrideBaseUrl(QStringLiteral("http://127.0.0.1:1")); }
  void back() { AppSettings::instance().overrideBaseUrl(server.baseUrl()); }

  qsizetype sent(const char* actionType) const { return server.requestsFor(QString::fromUtf8(actionType)).size(); }

  // A request a gateway held, handed on to the server as it came, with the user's session.
  void forwardToServer(const FakeRequest& held) {
    BackendRequest request = BackendRequest::post(kBusiness, held.actionType(), BackendRequest::NameIn::UrlAndBody);
    request.bearer(service().profile().token.value_or(QString()));
    const Json body = held.json();
    // The action already travels through the request's own name argument, so it is not added again
    // as a field.
    for (auto it = body.begin(); it != body.end(); ++it)
      if (it.key() != "action_type") request.field(it.key().c_str(), it.value());
    QCoro::waitFor(request.send());
  }

  static QStringList titles(const Json& records, const char* key) {
    QStringList found;
    for (const Json& record : records) found.append(JsonValues::text(record, {key}));
    return found;
  }

  static inline const QByteArray kKey = QByteArrayLiteral("team-tests-key-0123456789abcdefghij");
  FakeBackend server;
  std::optional<StandIn> standIn;
  qint64 scope = 0;
};
