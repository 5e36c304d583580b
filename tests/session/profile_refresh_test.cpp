/*
 * Drives a profile refresh against a scripted backend and checks what the signed-in session keeps,
 * replaces or drops. Tests set replies for the "me" and "credits_overview" actions, call the
 * service, then look at its profile, its log or the requests the backend recorded. A reply has to
 * be scripted before the call that uses it, and a later script for the same action replaces the
 * earlier one.
 */
#include "session_fixture.h"
#include "support/hostile_json.h"
#include "support/hang_bound.h"

#include <QTest>

namespace {

Json establishmentObject(qint64 id, const char* name) { return {{"id", id}, {"name", name}}; }

// Companies use "company_id" and "company_name" where establishments use plain "id" and "name".
// The establishments go in as given, so a test can also pass entries that are not objects.
Json companyObject(qint64 id, const char* name, Json establishments) {
  return {{"company_id", id}, {"company_name", name}, {"establishments", std::move(establishments)}};
}

class ProfileRefreshTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    signIn(shop());  // Bodega Sol (id 9), on Centro (id 7)
    backend.on(QStringLiteral("businessapi"), QStringLiteral("credits_overview"),
               FakeReply::json({{"credits", {{"remaining", 500}}}}));
  }
  // The name is padded on purpose: a successful refresh has to store it as "Ana". The result is
  // false when the list holds no usable company.
  bool refresh(const Json& companies) {
    backend.on(QStringLiteral("businessapi"), QStringLiteral("me"),
               FakeReply::json({{"status", "ok"}, {"user", {{"name", "  Ana  "}}}, {"companies", companies}}));
    return QCoro::waitFor(service().refreshProfileFromServer());
  }
};

// Every case starts on Centro of company 9. Establishments match by name, not id: " centro " with
// id 30 counts as Centro, so company 20, listed first, wins over company 9. The stored name still
// keeps the spaces the server sent.
TEST_F(ProfileRefreshTest, ChoosesTheCompanyAndEstablishmentToStayOn) {
  struct Case {
    const char* name;
    Json companies;
    qint64 companyId;
    QString establishment;
    // False only when company and establishment both stay the same; after a move the old balance
    // no longer applies and is read again.
    bool creditsFetched;
  } cases[] = {
      {"same id, establishment still listed",
       Json::array({companyObject(4, "Otra", Json::array({establishmentObject(1, "Sur")})),
                    companyObject(9, "Bodega Sol", Json::array({establishmentObject(8, "Sur"), establishmentObject(7, "Centro")}))}),
       9, QStringLiteral("Centro"), false},
      {"same name under another id, establishment gone",
       Json::array({companyObject(15, " bodega SOL ", Json::array({establishmentObject(12, "Sur")}))}), 15,
       QStringLiteral("Sur"), true},
      {"the first company holding the establishment wins over a later same id",
       Json::array({companyObject(20, "Otra", Json::array({establishmentObject(30, " centro ")})),
                    companyObject(9, "Bodega Sol", Json::array({establishmentObject(7, "Centro")}))}),
       20, QStringLiteral(" centro "), true},
      {"nothing matches", Json::array({companyObject(5, "Luna", Json::array({establishmentObject(2, "Este")}))}), 5,
       QStringLiteral("Este"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the previous case's companies would still be the scripted reply while signIn
    // runs. The 500 leaves refresh() as the one call that can deliver companies.
    backend.on(QStringLiteral("businessapi"), QStringLiteral("me"), FakeReply::json({{"status", "error"}}, 500));
    signIn(shop());
    ASSERT_TRUE(refresh(c.companies));
    // The credits overview is started, not awaited: let it reach the server within this case.
    if (c.creditsFetched) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return !backend.requestsFor(QStringLiteral("credits_overview")).isEmpty(); }, kHangBoundMs));
    }
    // A case that expects no credits request has nothing to wait for, so pending events run first
    // and an unwanted request would show up in the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(service().profile().company.id, c.companyId);
    EXPECT_EQ(service().profile().currentEstablishment, c.establishment);
    EXPECT_EQ(service().profile().userName, QStringLiteral("Ana"));
    EXPECT_EQ(backend.requestsFor(QStringLiteral("credits_overview")).size(), c.creditsFetched ? 1 : 0);
  }
}

// The reply does carry a user name, yet "Usuario" stays: without a usable company no part of the
// reply is applied. Entries that are not objects, such as "text" and 3, count as no company.
TEST_F(ProfileRefreshTest, NoUsableCompanyChangesNothing) {
  for (const Json& companies : {Json::array(), Json::array({"text", 3})}) {
    ASSERT_FALSE(refresh(companies));
    EXPECT_EQ(service().profile().company.id, 9);
    EXPECT_EQ(service().profile().userName, QStringLiteral("Usuario"));
  }
  backend.on(QStringLiteral("businessapi"), QStringLiteral("me"), FakeReply::json({{"status", "ok"}, {"companies", "x"}}));
  EXPECT_FALSE(QCoro::waitFor(service().refreshProfileFromServer()));
  EXPECT_TRUE(logged(QStringLiteral("[ProfileService] refreshProfileFromServer warning: ")));
}

TEST_F(ProfileRefreshTest, AMascotConfigurationNestedTooDeepFailsEveryStartQuietly) {
  // The company list is valid, so only the depth of mascot_config can make the refresh fail. The
  // trailing comma is needed because that member follows.
  const QByteArray companies = "\"status\":\"ok\",\"companies\":" + JsonValues::dumpUtf8(Json::array(
      {companyObject(9, "Bodega Sol", Json::array({establishmentObject(7, "Centro")}))})) + ",";
  backend.on(QStringLiteral("businessapi"), QStringLiteral("me"),
             FakeReply::raw(nestedTooDeep(companies, "mascot_config"), 200, "application/json"));
  // The second pass starts from what the first one left in storage, which shows that a failed
  // refresh does not damage the stored session.
  for (int start = 0; start < 2; ++start) {
    service().resetForTests();
    QCoro::waitFor(service().init());
    EXPECT_TRUE(service().isLoaded());
    EXPECT_TRUE(service().isAuthenticated());  // the stored session stays; only the refresh failed
    EXPECT_TRUE(service().mascotConfig().empty());
  }
  EXPECT_TRUE(logged(QStringLiteral("[ProfileService] refreshProfileFromServer warning: the reply is not JSON (HTTP 200)")));
}

TEST_F(ProfileRefreshTest, EstablishmentWithoutIdSendsNoEstablishmentId) {
  QCoro::waitFor(service().setCompany(shop(), QStringLiteral("Norte")));
  // Drops whatever setCompany sent, so the single "me" request below is the one from refresh().
  backend.clearRequests();
  refresh(Json::array());
  ASSERT_EQ(backend.requestsFor(QStringLiteral("me")).size(), 1);
  // With no id known for Norte, the key is left out of the body altogether rather than sent as
  // null or 0.
  EXPECT_EQ(backend.requestsFor(QStringLiteral("me")).first().bodyKeys(), QStringList({"action_type", "token"}));
}

TEST_F(ProfileRefreshTest, AReplyForASessionThatEndedMeanwhileIsDropped) {
  backend.on(QStringLiteral("businessapi"), QStringLiteral("me"),
             FakeReply::json({{"status", "ok"}, {"companies", Json::array({companyObject(9, "Bodega Sol", Json::array({"Centro"}))})}})
                 .withDelay(50));
  // The task starts running at the call, not at waitFor, so the request is already under way when
  // logout runs. The 50 ms delay keeps its reply out until then.
  auto refreshing = service().refreshProfileFromServer();
  QCoro::waitFor(service().logout());
  EXPECT_FALSE(QCoro::waitFor(refreshing));
  EXPECT_FALSE(service().isAuthenticated());
  // A late reply must not write the profile back after logout has removed it.
  EXPECT_FALSE(store->contains(ProfileService::profileKey()));
}

TEST_F(ProfileRefreshTest, FiguresReadForAnEstablishmentLeftMeanwhileAreDropped) {
  backend.on(QStringLiteral("businessapi"), QStringLiteral("credits_overview"),
             FakeReply::json({{"credits", {{"remaining", 123}}}}).withDelay(300));
  auto readingCentro = service().readCreditsFromServer();
  // The slow reply of 123 has to be claimed by the first request before the next script replaces
  // it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !backend.requestsFor(QStringLiteral("credits_overview")).isEmpty(); }, kHangBoundMs));
  backend.on(QStringLiteral("businessapi"), QStringLiteral("credits_overview"),
             FakeReply::json({{"credits", {{"remaining", 900}}}}));
  QCoro::waitFor(service().setCompany(shop(), QStringLiteral("Norte")));

  // The old read is finished here, so its 123 cannot overwrite the 900 checked below.
  EXPECT_EQ(QCoro::waitFor(readingCentro), std::nullopt);
  // One request comes from the read for Centro, the other from the switch to Norte. Its arrival
  // does not mean the reply was applied, so the balance is polled too.
  ASSERT_TRUE(QTest::qWaitFor([&] { return backend.requestsFor(QStringLiteral("credits_overview")).size() == 2; }, kHangBoundMs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return service().profile().creditsBalance == 900; }, kHangBoundMs))
      << "balance " << service().profile().creditsBalance;
}

}  // namespace
