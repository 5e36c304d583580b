#include "session_fixture.h"
#include "services/session/backend_request.h"
#include "services/session/business_token.h"
#include "services/session/credits_ledger.h"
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

// Each sample login is a person of its own, the same in the sign-in, the session read and the
// token, so a second user on the same PC is somebody else.
TEST_F(SessionTest, EachSampleLoginIsItsOwnPerson) {
  FakeBackend server;
  ASSERT_TRUE(server.start());
  const StandIn standIn(server, {QStringLiteral("ana.rios"), QStringLiteral("pw-local-1"), signingKey()});
  AppSettings::instance().overrideBaseUrl(server.baseUrl());
  struct Person {
    const char* login;
    const char* name;
    const char* email;
  };
  QSet<qint64> uids;
  for (const Person& person : {Person{"ana.rios", "Ana Ríos Quispe", "ana.rios@losandes.pe"},
                               Person{"luis.paz", "Luis Paz Mendoza", "luis.paz@losandes.pe"}}) {
    service().resetForTests();
    ASSERT_TRUE(QCoro::waitFor(service().login(QString::fromUtf8(person.login), QStringLiteral("pw-local-1"))).success)
        << person.login;
    const QString token = *service().profile().token;
    const std::optional<Json> claims = BusinessToken::claims(token);
    ASSERT_TRUE(claims);
    uids.insert(JsonValues::integer(*claims, {"uid"}, 0));
    service().resetForTests();
    QCoro::waitFor(service().init());
    ASSERT_TRUE(service().isAuthenticated()) << person.login;
    EXPECT_EQ(service().profile().userName.toStdString(), person.name);
    EXPECT_EQ(service().profile().email.toStdString(), person.email);
  }
  EXPECT_EQ(uids.size(), 2);
}

// An order whose answer was lost is looked up in the charges: one the stand-in carried out is
// there, as the platform's server keeps it, and a question is not.
TEST_F(SessionTest, AnOrderTheStandInCarriedOutShowsInItsCharges) {
  FakeBackend server;
  ASSERT_TRUE(server.start());
  StandIn standIn(server, {QStringLiteral("ana.rios"), QStringLiteral("pw-local-1"), signingKey()});
  AppSettings::instance().overrideBaseUrl(server.baseUrl());
  ASSERT_TRUE(QCoro::waitFor(service().login(QStringLiteral("ana.rios"), QStringLiteral("pw-local-1"))).success);
  const auto chat = [&](const char* text) {
    BackendRequest request =
        BackendRequest::post(QStringLiteral("businessagent"), QStringLiteral("agent_chat"), BackendRequest::NameIn::Body);
    request.bearer(*service().profile().token).field("raw_message", QString::fromUtf8(text).toStdString());
    const std::optional<Json> before = QCoro::waitFor(service().readCreditsFromServer());
    EXPECT_TRUE(QCoro::waitFor(request.send()).statusOk()) << text;
    const std::optional<Json> after = QCoro::waitFor(service().readCreditsFromServer());
    const Json* history = after ? JsonValues::arrayAt(*after, "history") : nullptr;
    return before && history && CreditsLedger::newActionCharges((*before)["history"], *history) == 1;
  };

  EXPECT_FALSE(chat("¿Cuánto vendí hoy?"));
  EXPECT_TRUE(chat("[CONFIRMAR_EMISION_PREVENTA sale_prev_id=141] Confirmo la vista previa: emite ahora una boleta para el "
                   "cliente \"Ana Rios\" (45678912) por 2 unidad de Arroz con precio unitario S/ 4.50 pagado con Efectivo"));
  EXPECT_TRUE(chat("Abre mi caja con S/ 200.00"));
}

}  // namespace
