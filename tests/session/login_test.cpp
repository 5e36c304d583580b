/*
 * Drives the sign-in of ProfileService against a fake backend and checks the answer, the requests
 * sent, the stored profile and the log. Each test first scripts the replies of the two login
 * endpoints, businessapi and then mobileposapi, and then calls the fixture's helper, which waits
 * for the coroutine to finish. A login reply without a company list leads to a second request, the
 * "me" refresh, whose outcome can still undo the sign-in. Service, store and backend are shared
 * state within a test, so a loop over cases has to reset what the previous round left behind.
 */
#include "services/assistant/ixa_agent_service.h"
#include "session_fixture.h"
#include "support/hostile_json.h"

namespace {

const QString kBusiness = QStringLiteral("businessapi");
const QString kMobile = QStringLiteral("mobileposapi");
const QString kLogin = QStringLiteral("login");
const QString kWrongCredentials = QStringLiteral("Usuario o clave incorrectos en Korvalis.");
const QString kNoValidSession = QStringLiteral("El servidor de Korvalis no devolvió una sesión válida. Inténtalo nuevamente.");

// The establishments are moved into the object, so each call needs its own list.
Json companyObject(qint64 id, const char* name, Json establishments) {
  return {{"company_id", id}, {"company_name", name}, {"establishments", std::move(establishments)}};
}

class LoginTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // This is the refresh reply a test gets unless it sets another. An error with status 200 does
    // not undo a login, while the 401 in ATokenRefusedRightAwaySignsNobodyIn does.
    backend.on(kBusiness, QStringLiteral("me"), FakeReply::json({{"status", "error"}}));
  }
  // The blanks around the default user are deliberate: the tests below expect "ana" in the request
  // and in the profile, which proves the name is trimmed before use.
  LoginResult login(const QString& user = QStringLiteral(" ana "), const QString& password = QStringLiteral("clave1")) {
    return QCoro::waitFor(service().login(user, password));
  }
};

TEST_F(LoginTest, WhenTheSecondEndpointIsTriedAndWhatTheUserIsTold) {
  // With a company list in the reply the login needs no refresh, so these cases depend on the two
  // login endpoints alone.
  const Json companies = Json::array({companyObject(3, "Bodega Sol", Json::array({"Centro"}))});
  const FakeReply signedIn = FakeReply::json({{"status", "ok"}, {"token", "t-1"}, {"companies", companies}});
  const FakeReply refused = FakeReply::json({{"status", "error"}}, 401);
  const QString noConnection502 = QStringLiteral(
      "No se pudo conectar con Korvalis (HTTP 502). Verifica tu conexión a internet e inténtalo nuevamente.");
  struct Case {
    const char* name;
    FakeReply first;
    std::optional<FakeReply> second;  // nullopt: must not be asked
    // Stands for three results at once: the login's answer, the service being authenticated and a
    // profile being in the store. They must agree in each case.
    bool success;
    QString message;
  } cases[] = {
      {"ok with token", signedIn, std::nullopt, true, {}},
      {"token without status", FakeReply::json({{"token", "t-1"}, {"companies", companies}}), std::nullopt, true, {}},
      {"refused twice", refused, refused, false, kWrongCredentials},
      {"refused with a message", FakeReply::json({{"status", "error"}, {"message", "Clave vencida"}}),
       FakeReply::json({{"status", "error"}, {"message", "Clave vencida"}}), false, QStringLiteral("Clave vencida")},
      {"first refuses, second signs in", refused, signedIn, true, {}},
      {"first answers an array", FakeReply::json(Json::array()), signedIn, true, {}},
      {"first not JSON, second keeps the first's data", FakeReply::json({{"status", "error"}}),
       FakeReply::raw("<html></html>", 502), false, kWrongCredentials},
      {"neither is JSON", FakeReply::raw("<html></html>", 500), FakeReply::raw("<html></html>", 502), false, noConnection502},
      // The password was accepted: only the session is missing, and retyping it would not help.
      {"ok without a token", FakeReply::json({{"status", "ok"}}), std::nullopt, false, kNoValidSession},
      {"ok with an empty token", FakeReply::json({{"status", "ok"}, {"token", ""}, {"message", "Bienvenida"}}), std::nullopt,
       false, kNoValidSession},
      {"a reserved token", FakeReply::json({{"status", "ok"}, {"token", "walk_stamp"}}), std::nullopt, false, kNoValidSession},
      {"a token with a line break", FakeReply::json({{"status", "ok"}, {"token", "tok\r\nX-Injected: yes"}}), std::nullopt,
       false, kNoValidSession},
      {"a token with a NUL", FakeReply::json({{"status", "ok"}, {"token", std::string("tok\0x", 5)}}), std::nullopt, false,
       kNoValidSession},
      {"a token with a blank", FakeReply::json({{"status", "ok"}, {"token", "tok x"}}), std::nullopt, false, kNoValidSession},
      {"an unusable token without status", FakeReply::json({{"token", "walk_stamp"}}), std::nullopt, false, kWrongCredentials},
      {"nested too deep twice",
       FakeReply::raw(nestedTooDeep("\"status\":\"ok\",\"token\":\"t-1\",", "mascot_config"), 200, "application/json"),
       FakeReply::raw(nestedTooDeep("\"token\":\"t-1\",", "companies"), 200, "application/json"), false,
       QStringLiteral("No se pudo conectar con Korvalis (HTTP 200). Verifica tu conexión a internet e inténtalo "
                      "nuevamente.")},
      {"company list of the wrong type", FakeReply::json({{"status", "ok"}, {"token", "t"}, {"companies", "x"}}),
       std::nullopt, false,
       QStringLiteral("No se pudo conectar con Korvalis.\nVerifica tu conexión a internet e inténtalo nuevamente.")},
  };
  // The table shows two rules. A refusal, an array or an unreadable body sends the login on to the
  // second endpoint; a reply with status ok or with a token ends it at the first, even when the
  // token cannot be used. When the second body is not JSON, a readable first reply still decides
  // the message: an error followed by HTML with 502 tells of wrong credentials, whereas HTML from
  // both reports HTTP 502, the status of the second.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A session left by the previous case would make a failing case look signed in, so both the
    // service and the stored profile are cleared. The requests are cleared too, because they are
    // counted per case.
    service().resetForTests();
    store->remove(ProfileService::profileKey());
    backend.clearRequests();
    backend.on(kBusiness, kLogin, c.first);
    // The second endpoint gets a reply even where it must not be asked. An unwanted call then
    // shows up in the request count below.
    backend.on(kMobile, kLogin, c.second.value_or(FakeReply::json({{"status", "error"}}, 500)));

    const LoginResult result = login();

    EXPECT_EQ(result.success, c.success);
    EXPECT_EQ(result.message, c.message);
    // Counts login requests to both endpoints together, so 1 means that only the first was asked.
    EXPECT_EQ(backend.requestsFor(kLogin).size(), c.second ? 2 : 1);
    EXPECT_EQ(service().isAuthenticated(), c.success);
    EXPECT_EQ(store->contains(ProfileService::profileKey()), c.success);
  }
}

// The refresh a login runs is refused for the token the login just gave: nobody is signed in, and
// the login screen says why.
TEST_F(LoginTest, ATokenRefusedRightAwaySignsNobodyIn) {
  // No "companies" here, which is what makes the login run the refresh that is then refused.
  backend.on(kBusiness, kLogin, FakeReply::json({{"status", "ok"}, {"token", "t-1"}}));
  backend.on(kBusiness, QStringLiteral("me"), FakeReply::json({{"status", "error"}}, 401));

  const LoginResult result = login();

  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.message, kNoValidSession);
  EXPECT_FALSE(service().isAuthenticated());
  EXPECT_FALSE(store->contains(ProfileService::profileKey()));
  // The reason already went out with the login result, so no separate signed-out notice may be
  // waiting.
  EXPECT_EQ(service().takeSignedOutNotice(), std::nullopt);
}

TEST_F(LoginTest, BothEndpointsUnreachable) {
  // Nothing is expected to listen on port 1 of the local machine, so the connection fails before
  // any HTTP status exists. That is why the message shows HTTP 0.
  AppSettings::instance().overrideBaseUrl(QStringLiteral("http://127.0.0.1:1"));
  const LoginResult result = login();
  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.message, QStringLiteral("No se pudo conectar con Korvalis (HTTP 0). Verifica tu conexión a internet e "
                                           "inténtalo nuevamente."));
  // One log line per endpoint: the first failure does not keep the second from being tried.
  EXPECT_TRUE(logged(QStringLiteral("[ProfileService] businessapi fallback check: ")));
  EXPECT_TRUE(logged(QStringLiteral("[ProfileService] mobileposapi error: ")));
}

TEST_F(LoginTest, ThePasswordNeverLeavesTheOrigin) {
  // A second server on its own port is a different origin. Its replies would sign the user in if a
  // redirect were followed.
  FakeBackend elsewhere;
  ASSERT_TRUE(elsewhere.start());
  elsewhere.on(kBusiness, QString(), FakeReply::json({{"status", "ok"}, {"token", "foreign"}}));
  elsewhere.on(kMobile, QString(), FakeReply::json({{"status", "ok"}, {"token", "foreign"}}));
  // Clients commonly turn a POST into a GET on 301 and 302, but 307 and 308 repeat the method and
  // the body, and the body holds the password.
  for (int status : {301, 302, 307, 308}) {
    SCOPED_TRACE(status);
    service().resetForTests();
    elsewhere.clearRequests();
    for (const QString& endpoint : {kBusiness, kMobile}) {
      backend.on(endpoint, kLogin,
                 FakeReply::redirect(elsewhere.baseUrl() + QStringLiteral("/?action=%1&action_type=login").arg(endpoint), status));
    }
    const LoginResult result = login();
    EXPECT_FALSE(result.success);
    EXPECT_FALSE(service().isAuthenticated());
    // A failed login alone would prove little; what counts is that the other server received no
    // request at all.
    EXPECT_TRUE(elsewhere.requests().isEmpty());
  }
}

TEST_F(LoginTest, AFailingStoreIsLoggedAndTheLoginGoesOn) {
  // Has to be written before failWrites is set, as the store refuses writes from then on.
  store->setString(QStringLiteral("server_url"), QStringLiteral("http://old"));
  store->failWrites = true;
  backend.on(kBusiness, kLogin, FakeReply::json({{"status", "ok"}, {"token", "t-1"},
                                                 {"companies", Json::array({companyObject(3, "Sol", Json::array({"Centro"}))})}}));
  QSignalSpy told(&service(), &ProfileService::sessionNotKept);
  EXPECT_TRUE(login().success);
  EXPECT_TRUE(service().isAuthenticated());
  EXPECT_TRUE(logged(QStringLiteral("[ProfileService] Aviso en login prefs: ")));
  EXPECT_TRUE(logged(QStringLiteral("[ProfileService] Error guardando perfil: the preferences store refused the write")));
  // Two failures are logged, but the user is told a single time.
  EXPECT_EQ(told.count(), 1);
}

TEST_F(LoginTest, EmptyFieldsSendNothing) {
  // A user name made of blanks counts as empty, even with a password given.
  EXPECT_EQ(login(QStringLiteral("  "), QStringLiteral("x")).message,
            QStringLiteral("Por favor ingresa tu usuario y clave de Korvalis."));
  EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(LoginTest, RequestsCarryTheirKeysInOrderAndTheRightHeaders) {
  backend.on(kBusiness, kLogin,
             FakeReply::json({{"status", "ok"}, {"token", "tok-9"}, {"establishments", Json::array({companyObject(3, "Sol", Json::array({"Centro"}))})}}));
  ASSERT_TRUE(login().success);

  // The requests are read by index below, so the test stops here if there are not exactly two: the
  // login and then the refresh.
  ASSERT_EQ(backend.requests().size(), 2);
  const FakeRequest& sent = backend.requests()[0];
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.query.toString(), QStringLiteral("action=businessapi&action_type=login"));
  // The order of the keys is part of what is checked, in addition to their values.
  EXPECT_EQ(sent.bodyKeys(), QStringList({"action_type", "username", "password", "app"}));
  EXPECT_EQ(sent.json(), Json({{"action_type", "login"}, {"username", "ana"}, {"password", "clave1"}, {"app", "business"}}));
  EXPECT_EQ(sent.header("Content-Type"), "application/json");
  EXPECT_EQ(sent.header("Accept"), "application/json");
  EXPECT_FALSE(sent.hasHeader("Authorization"));
  EXPECT_FALSE(std::any_of(logLines.begin(), logLines.end(), [](const QString& line) { return line.contains("clave1"); }));

  // No "companies" in the login reply: the refresh runs before the answer.
  const FakeRequest& me = backend.requests()[1];
  EXPECT_EQ(me.query.toString(), QStringLiteral("action=businessapi"));
  EXPECT_EQ(me.bodyKeys(), QStringList({"action_type", "token", "establishment_id"}));
  // The establishment came as a bare name without an id, and the refresh carries 1 for it.
  EXPECT_EQ(me.json(), Json({{"action_type", "me"}, {"token", "tok-9"}, {"establishment_id", 1}}));
  EXPECT_EQ(me.header("Authorization"), "Bearer tok-9");
  EXPECT_EQ(me.header("Content-Type"), "application/json");
}

TEST_F(LoginTest, ReplyIsReadIntoTheNewProfile) {
  const Json teamConfig = {{"eye_color", "#22AAFF"}};
  // The user object is empty, so name and email come from the trimmed login name. The list holds
  // company 3 twice, a string and company 4. The string is dropped and the two entries for 3
  // become one, which keeps the first name "Sol" and joins the establishments to Centro and Norte;
  // two companies remain.
  backend.on(kBusiness, kLogin,
             FakeReply::json({{"status", "ok"},
                              {"token", "tok-9"},
                              {"user", Json::object()},
                              {"company_ixa_config", teamConfig},
                              {"companies", Json::array({companyObject(3, "Sol", Json::array({"Centro"})), "skipped",
                                                         companyObject(3, "Sol 2", Json::array({"Centro", "Norte"})),
                                                         companyObject(4, "Luna", Json::array())})}}));
  QSignalSpy changed(&service(), &ProfileService::changed);
  ASSERT_TRUE(login().success);

  const UserProfile& profile = service().profile();
  EXPECT_EQ(profile.userName, QStringLiteral("ana"));
  EXPECT_EQ(profile.email, QStringLiteral("ana"));
  EXPECT_EQ(profile.role, QStringLiteral("Administrador"));
  ASSERT_EQ(profile.availableCompanies.size(), 2);
  EXPECT_EQ(profile.company.name, QStringLiteral("Sol"));
  EXPECT_EQ(profile.company.establishments, QStringList({"Centro", "Norte"}));
  EXPECT_EQ(profile.currentEstablishment, QStringLiteral("Centro"));
  // The reply carries no credits, so this is the balance a profile has without them.
  EXPECT_EQ(profile.creditsBalance, 1950);
  // Listeners see one change for the whole login, not one for each part of the profile.
  EXPECT_EQ(changed.count(), 1);
  EXPECT_TRUE(backend.requestsFor(QStringLiteral("me")).isEmpty());
  // The team configuration does not stay in the reply: it is handed to the assistant service under
  // the id of the current company, here 3.
  EXPECT_EQ(IxaAgentService::instance().teamConfigs.value(3), teamConfig);
}

}  // namespace
