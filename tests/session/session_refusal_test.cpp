/*
 * Checks which server answers end a signed-in session and which leave it alone. Each round signs
 * in from a stored profile, sets one answer for the actions used here, sends a request and
 * compares the sign-in state, the stored profile and the signed-out notice, which must agree.
 * Order matters: signing in replaces the answer for the profile refresh, so the answer under test
 * is set afterwards. The last test runs random sequences of requests against a model of one flag.
 */
#include "services/session/backend_request.h"
#include "services/session/session_refusal.h"
#include "session_fixture.h"

#include <rapidcheck/gtest.h>

namespace {

const QString kBusiness = QStringLiteral("businessapi");
const QString kMe = QStringLiteral("me");
const QString kCredits = QStringLiteral("credits_overview");

// How the server answers a request that carries the session token.
enum class Answer { ok, unauthorized, unauthorizedPage, tokenExpired, invalidToken, forbidden, serverError, otherErrorCode, unreachable };
constexpr Answer kAnswers[] = {Answer::ok,          Answer::unauthorized, Answer::unauthorizedPage,
                               Answer::tokenExpired, Answer::invalidToken, Answer::forbidden,
                               Answer::serverError,  Answer::otherErrorCode, Answer::unreachable};

// The tests' own expectation, kept apart from SessionRefusal::refuses so that the two can
// disagree. A 403, a 500 and an unknown error code are failures of the request, not of the token.
bool refuses(Answer answer) {
  return answer == Answer::unauthorized || answer == Answer::unauthorizedPage || answer == Answer::tokenExpired ||
         answer == Answer::invalidToken;
}

FakeReply replyFor(Answer answer) {
  const Json company = {{"company_id", 9}, {"company_name", "Bodega Sol"},
                        {"establishments", Json::array({{{"id", 7}, {"name", "Centro"}}})}};
  switch (answer) {
    case Answer::ok:
      return FakeReply::json({{"status", "ok"}, {"companies", Json::array({company})}, {"credits", {{"balance", 40}}}});
    case Answer::unauthorized: return FakeReply::json({{"status", "error"}, {"message", "Sesión no válida o vencida."}}, 401);
    case Answer::unauthorizedPage: return FakeReply::raw("<html>401</html>", 401);
    case Answer::tokenExpired: return FakeReply::json({{"status", "error"}, {"error_code", "token_expired"}});
    case Answer::invalidToken: return FakeReply::json({{"status", "error"}, {"error_code", "INVALID_TOKEN"}});
    case Answer::forbidden: return FakeReply::json({{"status", "error"}, {"message", "Sin permiso"}}, 403);
    case Answer::serverError: return FakeReply::json({{"status", "error"}}, 500);
    case Answer::otherErrorCode: return FakeReply::json({{"status", "error"}, {"error_code", "sunat_validation_failed"}});
    // Leaves the switch for the 500 below, a reply that is not delivered because answerWith points
    // the base URL elsewhere.
    case Answer::unreachable: break;
  }
  return FakeReply::json({{"status", "error"}}, 500);
}

// What sends the request: the two session operations of the profile service, another operation
// that carries the token, and one that carries none (it never speaks for a session).
enum class Sender { profileRefresh, creditsOverview, otherWithToken, withoutToken };

class SessionRefusalTest : public SessionTest {
 protected:
  // Call after signInAgain, which sets its own answer for the profile refresh. For an unreachable
  // server the base URL goes to a local port where nothing is expected to listen, and it stays
  // there until send puts it back.
  void answerWith(Answer answer) {
    AppSettings::instance().overrideBaseUrl(answer == Answer::unreachable ? QStringLiteral("http://127.0.0.1:1")
                                                                          : backend.baseUrl());
    backend.on(kBusiness, kMe, replyFor(answer));
    backend.on(kBusiness, kCredits, replyFor(answer));
    backend.on(kBusiness, QStringLiteral("cloud_files_list"), replyFor(answer));
    backend.on(kBusiness, QStringLiteral("login"), replyFor(answer));
  }

  void send(Sender sender) {
    switch (sender) {
      case Sender::profileRefresh: QCoro::waitFor(service().refreshProfileFromServer()); break;
      case Sender::creditsOverview: QCoro::waitFor(service().refreshCreditsFromServer()); break;
      case Sender::otherWithToken:
        QCoro::waitFor(BackendRequest::post(kBusiness, QStringLiteral("cloud_files_list"), BackendRequest::NameIn::Body)
                           .bearer(service().profile().token.value_or(QString()))
                           .send());
        break;
      case Sender::withoutToken:
        QCoro::waitFor(BackendRequest::post(kBusiness, QStringLiteral("login"), BackendRequest::NameIn::UrlAndBody).send());
        break;
    }
    AppSettings::instance().overrideBaseUrl(backend.baseUrl());
  }

  // The 500 makes the start-up refresh fail without refusing the token. With a 401 left over from
  // the step before, init would drop the stored session and the check in signIn would fail.
  void signInAgain() {
    backend.on(kBusiness, kMe, FakeReply::json({{"status", "error"}}, 500));
    signIn(shop());
  }
};

TEST_F(SessionRefusalTest, ARefusedTokenEndsTheSessionAndAnUnreachableServerDoesNot) {
  // The sender without a token is left out, since here the expected result depends on the answer
  // alone; the random test below covers it.
  for (Sender sender : {Sender::profileRefresh, Sender::creditsOverview, Sender::otherWithToken}) {
    for (Answer answer : kAnswers) {
      SCOPED_TRACE(testing::Message() << "sender " << int(sender) << ", answer " << int(answer));
      service().resetForTests();
      signInAgain();
      answerWith(answer);
      QSignalSpy changed(&service(), &ProfileService::changed);

      send(sender);

      const bool ends = refuses(answer);
      EXPECT_EQ(service().isAuthenticated(), !ends);
      EXPECT_EQ(store->contains(ProfileService::profileKey()), !ends);
      EXPECT_EQ(service().takeSignedOutNotice(), ends ? std::optional(ProfileService::sessionRefusedMessage()) : std::nullopt);
      if (ends) {
        EXPECT_GE(changed.count(), 1);
      }
    }
  }
}

TEST_F(SessionRefusalTest, ARestartDoesNotKeepASessionTheServerRefuses) {
  signInAgain();
  service().resetForTests();
  answerWith(Answer::unauthorized);

  QCoro::waitFor(service().init());

  EXPECT_TRUE(service().isLoaded());
  EXPECT_FALSE(service().isAuthenticated());
  EXPECT_FALSE(store->contains(ProfileService::profileKey()));
  EXPECT_EQ(service().takeSignedOutNotice(), ProfileService::sessionRefusedMessage());
  // Told once.
  EXPECT_EQ(service().takeSignedOutNotice(), std::nullopt);
}

// A refusal that arrives after its session ended speaks for nobody signed in now.
TEST_F(SessionRefusalTest, ARefusalOfAnEndedSessionLeavesTheNextOneAlone) {
  signInAgain();
  // Runs while the credits request with tok-123 is still waiting: the session changes to tok-beto
  // first, and only then does the 401 for the old token go out.
  backend.on(kBusiness, kCredits, [&](const FakeRequest&) {
    switchSession(otherUser());
    return replyFor(Answer::unauthorized);
  });

  QCoro::waitFor(service().refreshCreditsFromServer());

  EXPECT_TRUE(service().isAuthenticated());
  EXPECT_EQ(service().profile().token, QStringLiteral("tok-beto"));
  EXPECT_EQ(service().takeSignedOutNotice(), std::nullopt);
}

TEST(SessionRefusalReading, WhatCountsAsARefusedToken) {
  EXPECT_TRUE(SessionRefusal::refuses(401, Json()));
  // Codes are compared without surrounding spaces or case, and they count whatever the status,
  // here 200 and 400.
  EXPECT_TRUE(SessionRefusal::refuses(200, {{"error_code", " Token_Expired "}}));
  EXPECT_TRUE(SessionRefusal::refuses(400, {{"error_code", "token_invalid"}}));
  EXPECT_TRUE(SessionRefusal::refuses(200, {{"error_code", "expired_token"}}));
  EXPECT_FALSE(SessionRefusal::refuses(403, {{"message", "token expirado"}}));
  EXPECT_FALSE(SessionRefusal::refuses(200, {{"error_code", "already_emitted"}}));
  // An array has no error_code member, so the words inside it must not be taken for a code.
  EXPECT_FALSE(SessionRefusal::refuses(500, Json::array({"token_expired"})));
}

// Over any sequence of requests and answers, the session lasts exactly until the first refusal of a
// request that carried its token, and its stored form goes with it.
RC_GTEST_FIXTURE_PROP(SessionRefusalTest, TheSessionEndsAtItsFirstRefusalAndOnlyThen, ()) {
  signInAgain();
  // Size 12 keeps the sequences short, as each step waits for at least one request.
  const auto steps = *rc::gen::resize(
      12, rc::gen::container<std::vector<std::pair<Sender, Answer>>>(
              rc::gen::pair(rc::gen::element(Sender::profileRefresh, Sender::creditsOverview, Sender::otherWithToken,
                                             Sender::withoutToken),
                            rc::gen::elementOf(std::vector<Answer>(std::begin(kAnswers), std::end(kAnswers))))));
  // The model. For example, credits with 403, login with 401, then the file list with
  // token_expired gives true, true, false: the 401 is ignored because login carried no token.
  bool signedIn = true;
  for (const auto& [sender, answer] : steps) {
    if (!signedIn) {
      signInAgain();
      signedIn = true;
    }
    answerWith(answer);
    send(sender);
    if (sender != Sender::withoutToken && refuses(answer)) signedIn = false;
    RC_ASSERT(service().isAuthenticated() == signedIn);
    RC_ASSERT(store->contains(ProfileService::profileKey()) == signedIn);
    // Taking the notice at each step also empties it, so one left by an earlier refusal cannot be
    // seen as belonging to the next step.
    RC_ASSERT(service().takeSignedOutNotice().has_value() == !signedIn);
  }
}

}  // namespace
