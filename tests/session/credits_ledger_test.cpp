/*
 * Checks how credit figures reach a user's profile, first through CreditsLedger alone and then
 * through ProfileService with a fake backend. The ledger has two ways in: merged takes figures
 * reported by the server, and debited charges a cost locally when there are none. Both return a
 * new profile and can put an entry at the front of its history, but they write its time in
 * different formats, which later tests use to tell which one ran. The service tests add the
 * request, the session it belongs to, the stored profile and the changed signal.
 */
#include "services/session/credits_ledger.h"
#include "signed_in_profile.h"

#include <QTest>
#include <limits>

namespace {

// Day 5 and month 3 differ, so a swapped order would show in formatted times, and the 30 seconds
// show that entries stop at the minute.
const QDateTime kNow(QDate(2026, 3, 5), QTime(9, 7, 30));

// Entries run newest first, as in a profile: "old 0" is the front, and the highest number is the
// first to be dropped.
QList<Json> historyOf(int count) {
  QList<Json> history;
  for (int i = 0; i < count; ++i) history.append(Json{{"description", "old " + std::to_string(i)}});
  return history;
}

UserProfile withHistory(int count) { return UserProfile::defaultProfile().copyWith({.creditsHistory = historyOf(count)}); }

// Returns the keys in the object's own order. The tests compare them as a list, so they also
// require Json to keep insertion order; sorted keys would put "cost" before "description".
QStringList keysOf(const Json& object) {
  QStringList keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.append(QString::fromStdString(it.key()));
  return keys;
}

// The four numbers are the profile's figures after the merge. A figure the server did not send
// must keep its default value.
struct FigureCase {
  const char* name;
  Json figures;
  qint64 balance;
  qint64 planTotal;
  qint64 usedToday;
  qint64 usedMonth;
};

}  // namespace

TEST(CreditsLedger, ReadsServerFiguresAsIntegersDoublesAndText) {
  // The default profile holds 1950, 2000, 50 and 50.
  const FigureCase cases[] = {
      {"integer", Json{{"remaining", 120}, {"used_today", 3}}, 120, 2000, 3, 50},
      {"integer text", Json{{"remaining", "85"}}, 85, 2000, 50, 50},
      {"double truncated", Json{{"remaining", 85.9}}, 85, 2000, 50, 50},
      {"negative double toward zero", Json{{"remaining", -3.7}}, -3, 2000, 50, 50},
      {"fraction text keeps current", Json{{"remaining", "85.9"}}, 1950, 2000, 50, 50},
      {"letters keep current", Json{{"remaining", "abc"}, {"balance", 70}}, 1950, 2000, 50, 50},
      {"alternative keys", Json{{"remaining", nullptr}, {"balance", 70}, {"plan_total", "3000"}, {"used", 12.0}},
       70, 3000, 50, 12},
      {"first keys win", Json{{"total", 500}, {"plan_total", 900}, {"used_month", 8}, {"used", 9}}, 1950, 500, 50, 8},
  };
  for (const FigureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const UserProfile merged = CreditsLedger::merged(UserProfile::defaultProfile(), c.figures, std::nullopt, {}, kNow);
    EXPECT_EQ(merged.creditsBalance, c.balance);
    EXPECT_EQ(merged.creditsPlanTotal, c.planTotal);
    EXPECT_EQ(merged.creditsUsedToday, c.usedToday);
    EXPECT_EQ(merged.creditsUsedMonth, c.usedMonth);
    // None of these figure sets carries a cost, so no charge may be recorded.
    EXPECT_TRUE(merged.creditsHistory.isEmpty());
  }
}

TEST(CreditsLedger, ServerCostAddsADayFirstEntryInFront) {
  const UserProfile merged = CreditsLedger::merged(withHistory(10), Json{{"remaining", 120}, {"cost", 1}},
                                                   std::nullopt, {}, kNow);
  ASSERT_EQ(merged.creditsHistory.size(), 11);
  const Json& entry = merged.creditsHistory.first();
  // The separate "cost" key appears in entries made by merged; those made by debited lack it.
  EXPECT_EQ(keysOf(entry), QStringList({"description", "credits", "cost", "operation", "created_at"}));
  EXPECT_EQ(entry["description"], "Pregunta respondida (1 cr.)");
  EXPECT_EQ(entry["credits"], 1);
  EXPECT_EQ(entry["cost"], 1);
  EXPECT_EQ(entry["operation"], "question");
  EXPECT_EQ(entry["created_at"], "05/03/2026 09:07");
  EXPECT_EQ(merged.creditsHistory.at(1)["description"], "old 0");
  EXPECT_EQ(merged.lastCreditCost, 1);
  // The description was generated from the cost, so it does not count as a label.
  EXPECT_EQ(merged.lastCreditLabel, QString());
}

TEST(CreditsLedger, EntryDescriptionAndOperationByCostAndLabel) {
  // A cost of 1 makes the entry a question and the larger costs here make it an action, whatever
  // the label says. A label replaces the generated description. In the last case the server's cost
  // of 2 beats the fallback of 1, yet the fallback label is still used because the server sent
  // none.
  struct Case {
    const char* name;
    Json figures;
    std::optional<qint64> fallbackCost;
    QString fallbackLabel;
    const char* description;
    const char* operation;
    QString lastLabel;
  };
  const Case cases[] = {
      {"action without label", Json{{"cost", 2}}, std::nullopt, {}, "Acción ejecutada (2 cr.)", "action", {}},
      {"cost as text", Json{{"last_cost", "3"}}, std::nullopt, {}, "Acción ejecutada (3 cr.)", "action", {}},
      {"label trimmed", Json{{"cost", 1}, {"cost_label", "  Reporte de ventas "}}, std::nullopt, {},
       "Reporte de ventas", "question", QStringLiteral("Reporte de ventas")},
      {"alternative label", Json{{"cost", 4}, {"last_description", "Emitir boleta"}}, std::nullopt, {},
       "Emitir boleta", "action", QStringLiteral("Emitir boleta")},
      {"fallback cost and label", Json{{"used_today", 5}}, 1, QStringLiteral("Consulta"), "Consulta", "question",
       QStringLiteral("Consulta")},
      {"server cost wins over fallback", Json{{"cost", 2}}, 1, QStringLiteral("Consulta"), "Consulta", "action",
       QStringLiteral("Consulta")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const UserProfile merged =
        CreditsLedger::merged(UserProfile::defaultProfile(), c.figures, c.fallbackCost, c.fallbackLabel, kNow);
    ASSERT_EQ(merged.creditsHistory.size(), 1);
    EXPECT_EQ(merged.creditsHistory.first()["description"], c.description);
    EXPECT_EQ(merged.creditsHistory.first()["operation"], c.operation);
    EXPECT_EQ(merged.lastCreditLabel, c.lastLabel);
  }
}

TEST(CreditsLedger, NoEntryWithoutAPositiveCost) {
  // Missing, zero, negative and unreadable costs must all leave the three old entries alone.
  for (const Json& figures : {Json{{"remaining", 5}}, Json{{"cost", 0}}, Json{{"cost", -2}}, Json{{"cost", "x"}}}) {
    const UserProfile merged = CreditsLedger::merged(withHistory(3), figures, std::nullopt, {}, kNow);
    EXPECT_EQ(merged.creditsHistory.size(), 3) << figures.dump();
  }
}

TEST(CreditsLedger, ServerHistoryReplacesTheWholeHistoryWithoutCap) {
  Json history = Json::array();
  for (int i = 0; i < 45; ++i) history.push_back(Json{{"description", "server " + std::to_string(i)}});
  // Entries that are not objects are dropped, so 46 elements become 45.
  history.push_back("not an entry");
  const UserProfile merged = CreditsLedger::merged(withHistory(5), Json{{"cost", 3}, {"history", history}},
                                                   std::nullopt, {}, kNow);
  ASSERT_EQ(merged.creditsHistory.size(), 45);
  // With a server history the cost of 3 adds no entry of its own, since that would count the
  // charge twice; it only updates lastCreditCost.
  EXPECT_EQ(merged.creditsHistory.first()["description"], "server 0");
  EXPECT_EQ(merged.lastCreditCost, 3);
}

TEST(CreditsLedger, AddedEntriesKeepTheHistoryWithinForty) {
  const UserProfile merged = CreditsLedger::merged(withHistory(40), Json{{"cost", 1}}, std::nullopt, {}, kNow);
  ASSERT_EQ(merged.creditsHistory.size(), 40);
  // One new entry in front of 40 makes 41, so "old 39" falls off the end.
  EXPECT_EQ(merged.creditsHistory.last()["description"], "old 38");

  // Starting above the cap shows that the list is trimmed to size, not just shortened by one: 42
  // entries lose both "old 39" and "old 40".
  const std::optional<UserProfile> debited = CreditsLedger::debited(withHistory(41), 1, QStringLiteral("x"), kNow);
  ASSERT_TRUE(debited);
  ASSERT_EQ(debited->creditsHistory.size(), 40);
  EXPECT_EQ(debited->creditsHistory.first()["description"], "x");
  EXPECT_EQ(debited->creditsHistory.last()["description"], "old 38");
}

// Turn after turn of charges with no history from the server: the history keeps its forty entries,
// and the room it holds stays theirs instead of doubling from one turn to the next, which ran a long
// day of questions out of memory.
TEST(CreditsLedger, TurnAfterTurnTheHistoryHoldsNoMoreRoomThanItsEntries) {
  UserProfile profile = withHistory(40);
  for (int turn = 0; turn < 60; ++turn) {
    // Feeding each result into the next turn carries the list's storage along, which is what lets
    // spare room build up. The history starts full, so every turn adds one entry and drops one.
    profile = CreditsLedger::merged(profile, Json{{"cost", 1}}, std::nullopt, {}, kNow);
    // The bound is 80 places for 40 entries, and checking it inside the loop names the first turn
    // that exceeds it.
    ASSERT_LE(profile.creditsHistory.capacity(), 2 * CreditsLedger::kHistoryCap) << "turn " << turn;
  }
  EXPECT_EQ(profile.creditsHistory.size(), CreditsLedger::kHistoryCap);
}

TEST(CreditsLedger, LocalDebitUsesYearFirstTimeAndMovesEveryFigure) {
  const std::optional<UserProfile> debited =
      CreditsLedger::debited(UserProfile::defaultProfile(), 2, QStringLiteral("Exportar a Excel"), kNow);
  ASSERT_TRUE(debited);
  // The cost of 2 comes off the balance, 1950 to 1948, and goes onto both usage counters, 50 to
  // 52. The plan total is an allowance and stays put.
  EXPECT_EQ(debited->creditsBalance, 1948);
  EXPECT_EQ(debited->creditsUsedToday, 52);
  EXPECT_EQ(debited->creditsUsedMonth, 52);
  EXPECT_EQ(debited->creditsPlanTotal, 2000);
  EXPECT_EQ(debited->lastCreditCost, 2);
  EXPECT_EQ(debited->lastCreditLabel, QStringLiteral("Exportar a Excel"));
  const Json& entry = debited->creditsHistory.first();
  EXPECT_EQ(keysOf(entry), QStringList({"description", "credits", "operation", "created_at"}));
  EXPECT_EQ(entry["operation"], "action");
  EXPECT_EQ(entry["created_at"], "2026-03-05 09:07");
}

TEST(CreditsLedger, DebitBeyondTheBalanceIsNotRecorded) {
  // With a balance of 1, a cost of 2 returns no profile at all, while a cost of 1 may use up the
  // last credit.
  const UserProfile poor = UserProfile::defaultProfile().copyWith({.creditsBalance = 1});
  EXPECT_FALSE(CreditsLedger::debited(poor, 2, QStringLiteral("x"), kNow));
  EXPECT_TRUE(CreditsLedger::debited(poor, 1, QStringLiteral("x"), kNow));
}

// What was carried out between two reads of the server's charges is what the later one holds and
// the earlier did not, whatever the entries' times say (the server's clock is not the PC's).
TEST(CreditsLedger, CountsTheActionChargesTheLaterHistoryAddsWithoutAClock) {
  const Json sale{{"description", "Acción ejecutada"}, {"operation", "action"}, {"cost", 2}, {"created_at", "05/03/2026 14:07"}};
  const Json question{{"description", "Consulta"}, {"operation", "question"}, {"cost", 1}, {"created_at", "05/03/2026 14:07"}};
  // This entry has no "operation", so its cost of 2 is what marks it as an action.
  const Json older{{"description", "Acción ejecutada"}, {"cost", 2}, {"created_at", "04/03/2026 09:00"}};
  // Equal entries have to be counted, not just looked up: two identical sales after one before
  // make one new charge. Comparing lengths would fail too, because when the oldest entry drops
  // off, both lists hold two entries and one is still new. A missing earlier history makes every
  // action in the later one new; a later value that is not a list gives 0.
  const struct {
    const char* name;
    Json before;
    Json after;
    qsizetype fresh;
  } cases[] = {
      {"nothing new in the same minute", Json::array({sale, older}), Json::array({sale, older}), 0},
      {"a second sale in the same minute", Json::array({sale, older}), Json::array({sale, sale, older}), 1},
      {"a question only", Json::array({sale}), Json::array({question, sale}), 0},
      {"the oldest entry dropped off the end", Json::array({sale, older}), Json::array({sale, sale}), 1},
      {"an older action told by its cost", Json::array({sale}), Json::array({older, sale}), 1},
      {"no history before", Json(), Json::array({sale}), 1},
      {"no history after", Json::array({sale}), Json::object(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CreditsLedger::newActionCharges(c.before, c.after), c.fresh) << c.name;
}

TEST(CreditsLedger, HugeFiguresAreHeldInRangeAndSumsSaturate) {
  constexpr qint64 kMax = std::numeric_limits<qint64>::max();
  // Server figures are held within plus or minus 1'000'000'000'000, whether they arrive as
  // integers or as the double 9.0e18.
  const UserProfile merged = CreditsLedger::merged(
      UserProfile::defaultProfile(),
      Json{{"remaining", kMax}, {"used_today", kMax}, {"used_month", -kMax}, {"total", 9.0e18}}, std::nullopt, {}, kNow);
  EXPECT_EQ(merged.creditsBalance, 1'000'000'000'000);
  EXPECT_EQ(merged.creditsUsedToday, 1'000'000'000'000);
  EXPECT_EQ(merged.creditsUsedMonth, -1'000'000'000'000);
  EXPECT_EQ(merged.creditsPlanTotal, 1'000'000'000'000);

  // A stored profile is not bounded by the server's range.
  const UserProfile stored = merged.copyWith({.creditsUsedToday = kMax, .creditsUsedMonth = kMax - 1});
  const std::optional<UserProfile> debited = CreditsLedger::debited(stored, 2, QStringLiteral("x"), kNow);
  ASSERT_TRUE(debited);
  EXPECT_EQ(debited->creditsUsedToday, kMax);
  EXPECT_EQ(debited->creditsUsedMonth, kMax);
  EXPECT_EQ(debited->creditsBalance, 1'000'000'000'000 - 2);
}

using CreditsOverviewTest = SignedInProfileTest;

TEST_F(CreditsOverviewTest, FetchesFiguresForTheCurrentEstablishment) {
  signIn(shop());
  backend.on(QStringLiteral("businessapi"), QStringLiteral("credits_overview"),
             FakeReply::json({{"status", "ok"}, {"credits", {{"remaining", 300}, {"used_today", "4"}, {"cost", 1}}}}));
  // The spy is attached after signing in, so it counts only what the refresh emits.
  QSignalSpy changed(&service(), &ProfileService::changed);

  EXPECT_TRUE(QCoro::waitFor(service().refreshCreditsFromServer()));

  ASSERT_EQ(backend.requests().size(), 1);
  const FakeRequest& request = backend.requests().first();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.query.toString(),
            QStringLiteral("action=businessapi&action_type=credits_overview&establishment_id=7"));
  EXPECT_EQ(request.header("Accept"), "application/json");
  EXPECT_EQ(request.header("Authorization"), "Bearer tok-123");
  EXPECT_EQ(service().profile().creditsBalance, 300);
  EXPECT_EQ(service().profile().creditsUsedToday, 4);
  // The day-first time shows that the cost went through merged, not through a local debit.
  EXPECT_EQ(service().profile().creditsHistory.first()["created_at"], "05/03/2026 09:07");
  EXPECT_EQ(changed.size(), 1);
  // Persisted: a restart reads the new balance back.
  service().resetForTests();
  QCoro::waitFor(service().init());
  EXPECT_EQ(service().profile().creditsBalance, 300);
}

TEST_F(CreditsOverviewTest, RepliesWithoutCreditsChangeNothing) {
  signIn(shop());
  // In turn: no credits, credits that are not an object, good figures under an HTTP error, an
  // array around the object, and a body that is not JSON. Good figures alone are not enough; the
  // status and the outer shape must fit as well.
  const FakeReply replies[] = {
      FakeReply::json({{"status", "ok"}}),
      FakeReply::json({{"credits", "300"}}),
      FakeReply::json({{"credits", {{"remaining", 300}}}}, 500),
      FakeReply::json(Json::array({Json{{"credits", {{"remaining", 300}}}}})),
      FakeReply::raw("<html>down</html>", 200),
  };
  for (const FakeReply& reply : replies) {
    backend.queue(QStringLiteral("businessapi"), QStringLiteral("credits_overview"), reply);
    EXPECT_FALSE(QCoro::waitFor(service().refreshCreditsFromServer())) << reply.body.toStdString();
    EXPECT_EQ(service().profile().creditsBalance, 1950);
  }
}

// Figures that arrive after their session ended belong to nobody signed in now.
TEST_F(CreditsOverviewTest, FiguresForASessionThatEndedChangeNothing) {
  for (const bool anotherSignsIn : {false, true}) {
    SCOPED_TRACE(anotherSignsIn ? "another user signed in" : "signed out");
    signIn(shop());
    std::optional<QString> storedAfterSwitch;
    UserProfile profileAfterSwitch;
    // The session changes inside the handler, when the request has already gone out and its reply
    // has not yet been delivered. The state is captured right after the switch, so anything the
    // late figures altered would show as a difference.
    backend.on(QStringLiteral("businessapi"), QStringLiteral("credits_overview"), [&](const FakeRequest&) {
      switchSession(anotherSignsIn ? std::optional(otherUser()) : std::nullopt);
      storedAfterSwitch = store->getString(ProfileService::profileKey());
      profileAfterSwitch = service().profile();
      return FakeReply::json({{"status", "ok"}, {"credits", {{"remaining", 300}, {"used_today", 4}}}});
    });

    EXPECT_FALSE(QCoro::waitFor(service().refreshCreditsFromServer()));
    // Store and memory are compared separately, because stale figures could reach either one. For
    // a sign-out the store may hold no value, which the optional covers.
    EXPECT_EQ(store->getString(ProfileService::profileKey()), storedAfterSwitch);
    EXPECT_EQ(service().profile().toJson(), profileAfterSwitch.toJson());
  }
}

TEST_F(CreditsOverviewTest, EstablishmentWithoutIdSendsNoEstablishmentPair) {
  signIn(shop());
  backend.on(QStringLiteral("businessapi"), QStringLiteral("credits_overview"),
             FakeReply::json({{"credits", {{"remaining", 10}}}}));
  QCoro::waitFor(service().setCompany(shop(), QStringLiteral("Norte")));
  EXPECT_TRUE(QCoro::waitFor(service().refreshCreditsFromServer()));
  // Without this check an empty request list would let the loop below pass without testing
  // anything.
  ASSERT_FALSE(backend.requestsFor(QStringLiteral("credits_overview")).isEmpty());
  for (const FakeRequest& request : backend.requestsFor(QStringLiteral("credits_overview"))) {
    // The pair must be left out entirely; an empty or zero id would still count as a query item.
    EXPECT_FALSE(request.query.hasQueryItem(QStringLiteral("establishment_id")));
  }
}

TEST_F(CreditsOverviewTest, WithoutSessionNothingIsSent) {
  EXPECT_FALSE(QCoro::waitFor(service().refreshCreditsFromServer()));
  EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(CreditsOverviewTest, EmptyFigureSetWithFallbackDebitsLocally) {
  signIn(shop());
  QSignalSpy changed(&service(), &ProfileService::changed);
  // With no figures to merge, the fallback cost of 1 is debited locally: 1950 becomes 1949, and
  // the entry carries the year-first time that debited writes.
  QCoro::waitFor(service().syncCreditsFromMap(Json::object(), 1, QStringLiteral("Pregunta: ventas")));
  EXPECT_EQ(service().profile().creditsBalance, 1949);
  EXPECT_EQ(service().profile().creditsHistory.first()["description"], "Pregunta: ventas");
  EXPECT_EQ(service().profile().creditsHistory.first()["created_at"], "2026-03-05 09:07");
  EXPECT_EQ(changed.size(), 1);
}

TEST_F(CreditsOverviewTest, MergeWithoutNotifyLeavesPersistingToTheCaller) {
  signIn(shop());
  QSignalSpy changed(&service(), &ProfileService::changed);
  // The final false turns notification off. The new balance is visible in memory at once, but no
  // changed signal goes out, so a caller that passes false must announce the change itself.
  QCoro::waitFor(service().syncCreditsFromMap(Json{{"remaining", 5}}, std::nullopt, {}, false));
  EXPECT_EQ(service().profile().creditsBalance, 5);
  EXPECT_EQ(changed.size(), 0);
}
