#pragma once
// A fresh assistant service over the signed-in fixture: fake back end, in-memory preferences,
// fixed clock (2026-03-05 09:07:30 local) and team deadlines shortened fifty-fold.
#include <algorithm>
#include <ostream>

#include "services/assistant/ixa_agent_service.h"
#include "services/team/agent_eye_theme.h"
#include "services/team/local_team_store.h"
#include "session/signed_in_profile.h"

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

class TeamTest : public SignedInProfileTest {
 protected:
  void SetUp() override {
    SignedInProfileTest::SetUp();
    agent().resetForTests();
    AgentEyeTheme::resetForTests();
  }

  void TearDown() override {
    agent().resetForTests();
    AgentEyeTheme::resetForTests();
    SignedInProfileTest::TearDown();
  }

  static IxaAgentService& agent() { return IxaAgentService::instance(); }

  // Bodega Sol (company 9), establishment Centro (platform id 7), user "Ana Ríos".
  void signInAtShop() {
    signIn(shop());
    QCoro::waitFor(service().setUserName(QStringLiteral("Ana Ríos")));
    backend.clearRequests();
    logLines.clear();
  }

  // The server answers every team operation it has no own reply for with HTTP 503.
  void serverDown() { answerTeam({}, FakeReply::json({{"status", "error"}}, 503)); }

  // Signed in at the shop with the server down: every operation takes its local path.
  void offlineAtShop() {
    signInAtShop();
    serverDown();
  }

  // Signed out: the session never reaches a server, so the local store is the team's only copy and
  // every change is made in it (a real session offline refuses what cannot wait).
  void signedOut() {
    QCoro::waitFor(service().logout());
    ASSERT_FALSE(ProfileService::mayReachServer(ProfileService::ServerUse::Team, service().profile()));
  }

  // Every team operation answers with this reply.
  void answerTeam(const QString& actionType, const FakeReply& reply) { backend.on(kBusiness, actionType, reply); }

  QList<FakeRequest> teamRequests(const QString& actionType) const { return backend.requestsFor(actionType); }

  bool logged(const QString& prefix) const {
    return std::any_of(logLines.begin(), logLines.end(), [&](const QString& line) { return line.startsWith(prefix); });
  }

  Json storedTeam() const {
    return JsonValues::parseObject(store->getString(LocalTeamStore::preferenceKey()).value_or(QString()))
        .value_or(Json());
  }

  static QList<qint64> idsOf(const Json& list) {
    QList<qint64> ids;
    for (const Json& record : list) ids.append(record["id"].get<qint64>());
    return ids;
  }

  static inline const QString kBusiness = QStringLiteral("businessapi");
};
