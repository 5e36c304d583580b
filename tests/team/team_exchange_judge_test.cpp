// How a team write's answer is read: only the server's own readable word that it did nothing is a
// refusal; an answer that says neither yes nor no may stand for work the server did.
#include "services/session/backend_request.h"
#include "services/team/team_exchange.h"
#include "team_fixture.h"

namespace {

using Outcome = TeamExchange::Outcome;

// One canned reply with the verdict expected for it. mayHaveArrived splits the Local outcomes in
// two: true when the server may have done the work although its answer settles nothing, false for
// the 503 and 429 rows.
struct AnswerCase {
  const char* name;
  FakeReply reply;
  Outcome outcome;
  bool mayHaveArrived;
};
void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

class TeamAnswerJudged : public TeamTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(TeamAnswerJudged, OnlyTheServersWordThatItDidNothingIsARefusal) {
  const AnswerCase& c = GetParam();
  signInAtShop();
  answerTeam(QStringLiteral("team_update_task"), c.reply);
  // Sending through the request builder and the fake back end gives judge() a reply made from
  // status, content type and body together, rather than one assembled by hand.
  BackendReply reply = QCoro::waitFor(BackendRequest::post(kBusiness, QStringLiteral("team_update_task"),
                                                           BackendRequest::NameIn::UrlAndBody)
                                          .bearer(service().profile().token.value_or(QString()))
                                          .field("task_id", 4)
                                          .once()
                                          .send());
  // Under Either one good word is enough: "ok" true and "status" "ok" each give Success without
  // the other being present.
  const TeamExchange judged = TeamExchange::judge(std::move(reply), TeamSuccessRule::Either);
  EXPECT_EQ(judged.outcome, c.outcome);
  EXPECT_EQ(judged.mayHaveArrived, c.mayHaveArrived);
}

// Code and body are weighed together. A "status" of "error" is a refusal on 403, settles nothing
// on 500, and on 503 also counts as not arrived. A message with neither word stays Local even on
// 400, so a client error code alone does not make a refusal.
INSTANTIATE_TEST_SUITE_P(
    Team, TeamAnswerJudged,
    ::testing::Values(
        AnswerCase{"Ok", FakeReply::json({{"ok", true}}), Outcome::Success, false},
        AnswerCase{"StatusOk", FakeReply::json({{"status", "ok"}}), Outcome::Success, false},
        AnswerCase{"SaidNo", FakeReply::json({{"ok", false}, {"message", "Tarea cerrada."}}), Outcome::Refused, false},
        AnswerCase{"SaidError", FakeReply::json({{"status", "error"}, {"message", "Sin permiso."}}, 403), Outcome::Refused,
                   false},
        AnswerCase{"NeitherWord", FakeReply::json({{"message", "Actualizado"}}), Outcome::Local, true},
        AnswerCase{"NeitherWordOn400", FakeReply::json({{"message", "Bad Request"}}, 400), Outcome::Local, true},
        AnswerCase{"PageOn404", FakeReply::raw("<html><body>404 Not Found</body></html>", 404), Outcome::Local, true},
        AnswerCase{"EmptyOn400", FakeReply::raw(QByteArray(), 400, "application/json"), Outcome::Local, true},
        AnswerCase{"ErrorOn500", FakeReply::json({{"status", "error"}}, 500), Outcome::Local, true},
        AnswerCase{"Busy503", FakeReply::json({{"status", "error"}}, 503), Outcome::Local, false},
        AnswerCase{"TooMany429", FakeReply::raw("Too Many Requests", 429), Outcome::Local, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
