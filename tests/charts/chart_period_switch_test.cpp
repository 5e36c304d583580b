/*
 * Follows a chart panel through period switches against a fake assistant backend. Selecting a
 * period shows a projected estimate at once, asks the assistant for the real breakdown and puts
 * the answer in a cache from which later selections are served. The tests start selectPeriod as a
 * coroutine and either wait for it or interfere while it is pending, then compare the sent
 * questions, the cache keys and the series shown. The fixture gives each test a fresh state that
 * has already been reset to its card.
 */
#include "assistant/agent_http_fixture.h"
#include "chart_test_support.h"
#include "widgets/charts/chart_panel_state.h"

#include <memory>

namespace {

class ChartPeriodSwitchTest : public AgentHttpTest {
 protected:
  // The base fixture has to be up before signing in. The card's title names no period, so
  // resetForCard files it under "hoy", and that is the single cache entry each test starts with.
  void SetUp() override {
    AgentHttpTest::SetUp();
    signInAt();
    state = std::make_unique<ChartPanelState>();
    card = chartCard(QStringLiteral("c1"), u("Ventas por método · Centro"), {420, 310}, texts({"Efectivo", "Yape"}));
    state->resetForCard(card);
  }

  // The assistant answers every period question with a chart card titled after the question.
  void answerWithPeriodCard() {
    backend.on(kAgent, kChat, [](const FakeRequest& request) {
      // Since the question returns as the card's title, a cached title tells which request filled
      // that entry.
      const QString question = JsonValues::text(request.json(), {"raw_message"});
      Json reply = {{"status", "ok"}, {"reply", "Aquí tienes el desglose."}};
      reply["cards"] = Json::array({{{"type", "chart"},
                                     {"title", question.toStdString()},
                                     {"points", Json::array({{{"label", "Efectivo"}, {"value", 3000}},
                                                             {{"label", "Yape"}, {"value", 2000}}})}}});
      return FakeReply::json(reply);
    });
  }

  QStringList askedQuestions() const {
    QStringList questions;
    for (const FakeRequest& request : chatRequests()) questions.append(JsonValues::text(request.json(), {"raw_message"}));
    return questions;
  }

  // Runs the switch to its end, answer included. Tests that act during a fetch call selectPeriod
  // themselves and keep the task.
  void select(const QString& period) { QCoro::waitFor(state->selectPeriod(period, card)); }

  // Held by pointer so that a test can destroy the panel state while a fetch is still pending.
  std::unique_ptr<ChartPanelState> state;
  InsightCardModel card;
};

TEST_F(ChartPeriodSwitchTest, FirstTapOnTheOwnPeriodFetchesItWithoutUsageStatistics) {
  answerWithPeriodCard();
  agent().lastUserMessage = QStringLiteral("¿Cómo voy por método?");
  ASSERT_EQ(state->periodCache.keys(), texts({"hoy"}));

  // The entry made from the card itself does not spare the request. The answer replaces it under
  // "hoy" and is also stored under "c1_hoy", the key that carries the card's id.
  select(QStringLiteral("hoy"));

  EXPECT_EQ(askedQuestions(), texts({"Dame el desglose gráfico de Ventas por método de hoy"}));
  // The fetch leaves the user's own last message alone, so it does not count as something the user
  // asked.
  EXPECT_EQ(agent().lastUserMessage, u("¿Cómo voy por método?"));
  EXPECT_TRUE(state->periodTouched);
  EXPECT_FALSE(state->periodLoading);
  EXPECT_EQ(state->periodCache.keys(), texts({"c1_hoy", "hoy"}));
  EXPECT_EQ(state->periodCache.value(QStringLiteral("hoy")).title, askedQuestions().first());
  const ChartSeriesChoice shown = state->seriesFor(card, *card.chartLabels, *card.chartPoints);
  EXPECT_EQ(shown.active().points, (QList<double>{3000, 2000}));

  // Now the tap on the period shown only sounds.
  select(QStringLiteral("hoy"));
  EXPECT_EQ(chatRequests().size(), 1);
}

TEST_F(ChartPeriodSwitchTest, ProjectsAtOnceAndAsksEachPeriodOnce) {
  answerWithPeriodCard();
  // Only the first signal is recorded, because a later one may already show the fetched 3000 and
  // 2000 and would hide the estimate.
  int changes = 0;
  std::optional<QList<double>> firstShown;
  QObject::connect(state.get(), &ChartPanelState::changed, [&] {
    if (++changes == 1) firstShown = state->seriesFor(card, *card.chartLabels, *card.chartPoints).active().points;
  });
  state->selectedIndex = 1;

  select(QStringLiteral("semana"));
  // Today's values are scaled by position: 420 * 4.6 = 1932 and 310 * 5.8 = 1798.
  EXPECT_TRUE(nearSeries(*firstShown, {420 * 4.6, 310 * 5.8}));  // the estimate until the answer comes
  EXPECT_EQ(state->selectedIndex, 0);
  select(QStringLiteral("mes"));
  select(QStringLiteral("semana"));  // already fetched: shown from the cache
  EXPECT_EQ(state->chartPeriod, QStringLiteral("semana"));
  EXPECT_EQ(state->periodCache.value(QStringLiteral("semana")).title, askedQuestions().first());
  EXPECT_EQ(askedQuestions(), texts({"Dame el desglose gráfico de Ventas por método de esta semana",
                                     "Dame el desglose gráfico de Ventas por método de este mes"}));
}

TEST_F(ChartPeriodSwitchTest, OneFetchPerCardAndPeriodAtATime) {
  answerWithPeriodCard();
  // QCoro tasks start running when called, so all three selections are under way before the first
  // wait. The third finds its period already being fetched and sends nothing.
  QCoro::Task<void> first = state->selectPeriod(QStringLiteral("semana"), card);
  QCoro::Task<void> other = state->selectPeriod(QStringLiteral("mes"), card);
  QCoro::Task<void> again = state->selectPeriod(QStringLiteral("semana"), card);
  EXPECT_TRUE(state->periodLoading);
  QCoro::waitFor(first);
  QCoro::waitFor(other);
  QCoro::waitFor(again);
  EXPECT_EQ(chatRequests().size(), 2);
  EXPECT_FALSE(state->periodLoading);
  EXPECT_EQ(state->periodCache.size(), 5);  // "hoy", and both keys of each fetched period
}

TEST_F(ChartPeriodSwitchTest, AnswerForAnEarlierCardIsDropped) {
  answerWithPeriodCard();
  QCoro::Task<void> fetch = state->selectPeriod(QStringLiteral("mes"), card);
  // Another reply takes the panel while the answer is on its way (the same id again counts too).
  const InsightCardModel next = chartCard(QStringLiteral("c1"), u("Caja de la semana"), {5, 6});
  // The new card has the same id, so an id comparison alone could not tell that the pending answer
  // is stale. Its title makes "semana" the period of the fresh cache.
  state->resetForCard(next);
  QCoro::waitFor(fetch);

  EXPECT_EQ(chatRequests().size(), 1);
  EXPECT_EQ(state->periodCache.keys(), texts({"semana"}));
  EXPECT_EQ(state->periodCache.value(QStringLiteral("semana")).title, u("Caja de la semana"));
  EXPECT_EQ(state->chartPeriod, QStringLiteral("semana"));
  EXPECT_FALSE(state->periodLoading);
}

TEST_F(ChartPeriodSwitchTest, ReplyWithoutCardsOnlyEndsTheLoading) {
  backend.on(kAgent, kChat, FakeReply::json({{"status", "error"}}, 500));
  // The failed answer adds no cache entry and does not undo the switch, so the month stays
  // selected and its values come from the projection, 7728 and 7192.
  select(QStringLiteral("mes"));
  EXPECT_FALSE(state->periodLoading);
  EXPECT_EQ(state->periodCache.keys(), texts({"hoy"}));
  EXPECT_EQ(state->chartPeriod, QStringLiteral("mes"));
  // The chart goes on with the estimate.
  EXPECT_TRUE(nearSeries(state->seriesFor(card, *card.chartLabels, *card.chartPoints).active().points,
                         {420 * 18.4, 310 * 23.2}));
}

TEST_F(ChartPeriodSwitchTest, PanelGoneBeforeTheAnswerTouchesNothing) {
  answerWithPeriodCard();
  QCoro::Task<void> fetch = state->selectPeriod(QStringLiteral("mes"), card);
  // The coroutine resumes after its panel state is destroyed, so it must finish without using any
  // member. The request itself was already sent.
  state.reset();
  QCoro::waitFor(fetch);
  EXPECT_EQ(chatRequests().size(), 1);
}

}  // namespace

namespace {

TEST_F(ChartPeriodSwitchTest, ExportIsTheChartOnScreenAndSaysWhenItIsEstimated) {
  backend.on(kAgent, kChat, FakeReply::json({{"status", "error"}}, 500));
  state->chartStyle = QStringLiteral("donut");
  EXPECT_EQ(QCoro::waitFor(state->exportCard(card)).title, card.title) << "the card's own period is no estimate";
  select(QStringLiteral("mes"));
  // No month card came: the chart shows the month's estimate, and so does the export.
  const ChartSeriesChoice shown = state->seriesFor(card, *card.chartLabels, *card.chartPoints);
  EXPECT_TRUE(shown.estimated);
  // An estimated export keeps the card's full title, branch part included, and appends the mark.
  // The chart kind comes from the style chosen on the panel.
  const InsightCardModel unfetched = QCoro::waitFor(state->exportCard(card));
  EXPECT_EQ(unfetched.chartPoints, shown.active().points);
  EXPECT_TRUE(nearSeries(*unfetched.chartPoints, {420 * 18.4, 310 * 23.2}));
  EXPECT_EQ(unfetched.title, u("Ventas por método · Centro · Estimado"));
  EXPECT_EQ(unfetched.chartKind, QStringLiteral("donut"));

  // Replaces the failing reply on the same route, so the next period gets a real card, whose own
  // title is exported without the mark.
  answerWithPeriodCard();
  select(QStringLiteral("semana"));
  const InsightCardModel fetched = QCoro::waitFor(state->exportCard(card));
  EXPECT_FALSE(state->seriesFor(card, *card.chartLabels, *card.chartPoints).estimated);
  EXPECT_EQ(fetched.title, u("Dame el desglose gráfico de Ventas por método de esta semana"));
  EXPECT_EQ(fetched.chartPoints, (QList<double>{3000, 2000}));
}

}  // namespace
