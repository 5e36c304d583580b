#include "session_fixture.h"
#include "stand_in.h"

#include <QFile>

namespace {

// The local stand-in answers the application the way the platform's server does.
TEST_F(SessionTest, SignInAgainstTheStandInSurvivesARestart) {
  QTemporaryDir dir;
  auto fileStore = std::make_shared<SettingsPreferencesStore>(dir.filePath(QStringLiteral("preferences.ini")));
  PreferencesStore::setInstance(fileStore);
  FakeBackend server;
  ASSERT_TRUE(server.start());
  const StandIn standIn(server, {QStringLiteral("ana.rios"), QStringLiteral("pw-local-1"), signingKey()});
  AppSettings::instance().overrideBaseUrl(server.baseUrl());
  // The stand-in checks expiry against the same clock as the application.

  EXPECT_FALSE(QCoro::waitFor(service().login(QStringLiteral("ana.rios"), QStringLiteral("wrong"))).success);
  ASSERT_TRUE(QCoro::waitFor(service().login(QStringLiteral("ana.rios"), QStringLiteral("pw-local-1"))).success);
  const QString token = *service().profile().token;
  EXPECT_EQ(service().profile().company.name, QStringLiteral("Minimarket Los Andes S.A.C."));
  EXPECT_EQ(service().profile().creditsBalance, 1850);

  service().resetForTests();
  server.clearRequests();
  QCoro::waitFor(service().init());
  EXPECT_TRUE(service().isAuthenticated());
  EXPECT_EQ(server.requestsFor(QStringLiteral("me")).size(), 1);
  EXPECT_EQ(service().profile().currentEstablishment, QStringLiteral("Sede Principal"));

  QFile file(fileStore->fileName());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_FALSE(file.readAll().contains(token.section(QLatin1Char('.'), 1).toLatin1()));
}

}  // namespace
