/*
 * Calls the rules of PanelFrameRules directly with plain numbers, hand-built cards and messages,
 * so no widget or window is needed. The rules give the panel's largest width and height, the kind
 * of body it shows, whether a toolbar goes with it and the card an export starts from. Only the
 * export rule also reads a ChartPanelState, which must first be reset for the card it is used
 * with.
 */
#include "widgets/panel/panel_frame_rules.h"

#include "panel_test_support.h"
#include "widgets/charts/chart_panel_state.h"

#include <gtest/gtest.h>

using namespace PanelTest;
using PanelFrameRules::Body;

// The limit steps from 390 to 430 at exactly 840. A 400 window leaves 28 over (372), but a 300 one
// only 20 (280), so the margin is not the same at every width.
TEST(PanelFrameRules, WidthByWindow) {
  EXPECT_EQ(PanelFrameRules::maxWidth(839), 390);
  EXPECT_EQ(PanelFrameRules::maxWidth(840), 430);
  EXPECT_EQ(PanelFrameRules::maxWidth(400), 372);
  EXPECT_EQ(PanelFrameRules::maxWidth(300), 280);
}

// At 800 the tall bodies get 62 % (496) and the plain data card 48 % (384). At 300 that same 48 %
// would be 144, yet 240 is expected: a low window does not shrink the panel in proportion.
TEST(PanelFrameRules, HeightByContent) {
  const ChatMessage talk = reply(QStringLiteral("Hola"));
  InsightCardModel charted = card(QStringLiteral("live_1"));
  charted.chartPoints = QList<double>{1, 2};
  // The same items as in the plain data card below, so the difference between 496 and 384 can only
  // come from the points.
  charted.items = {CardItem{QStringLiteral("Total"), QStringLiteral("S/ 3")}};
  InsightCardModel figures = card(QStringLiteral("live_2"));
  figures.items = {CardItem{QStringLiteral("Total"), QStringLiteral("S/ 3")}};
  EXPECT_EQ(PanelFrameRules::maxHeight(800, std::nullopt, &charted, &talk), 496) << "points make a data card tall";
  EXPECT_EQ(PanelFrameRules::maxHeight(800, QStringLiteral("actions"), nullptr, nullptr), 496);
  EXPECT_EQ(PanelFrameRules::maxHeight(800, std::nullopt, nullptr, &talk), 430);
  EXPECT_EQ(PanelFrameRules::maxHeight(800, std::nullopt, &figures, &talk), 384);
  EXPECT_EQ(PanelFrameRules::maxHeight(300, std::nullopt, &figures, &talk), 240);
}

// The order of choice is hand-opened panel, then card, then reply, and the placeholder when none
// of them has anything to show.
TEST(PanelFrameRules, BodyChoice) {
  const InsightCardModel figures = card(QStringLiteral("live_1"));
  const ChatMessage talk = reply(QStringLiteral("Hola"));
  const ChatMessage blank = reply(QStringLiteral("  "));
  // Differs from the reply only in its sender, so the placeholder below is due to that alone.
  ChatMessage fromUser = talk;
  fromUser.sender = MessageSender::user;
  EXPECT_EQ(PanelFrameRules::body(QStringLiteral("actions"), &figures, &talk), Body::operationsHub);
  EXPECT_EQ(PanelFrameRules::body(std::nullopt, &figures, nullptr), Body::card);
  EXPECT_EQ(PanelFrameRules::body(std::nullopt, nullptr, &talk), Body::conversational);
  EXPECT_EQ(PanelFrameRules::body(std::nullopt, nullptr, &blank), Body::placeholder);
  EXPECT_EQ(PanelFrameRules::body(std::nullopt, nullptr, &fromUser), Body::placeholder);
}

TEST(PanelFrameRules, ToolbarGoesWithReceiptsAndDataCards) {
  InsightCardModel receipt = card(QStringLiteral("doc"));
  // Even an empty object counts: the voucher's presence decides, not its contents.
  receipt.voucherData = Json::object();
  InsightCardModel customer = card(QStringLiteral("cust"));
  customer.customerData = json(R"({"status":"other"})");
  InsightCardModel data = card(QStringLiteral("live"));
  data.chartPoints = QList<double>{4};
  const ChatMessage talk = reply(QStringLiteral("Hola"));
  EXPECT_TRUE(PanelFrameRules::showsToolbar(receipt, &talk));
  EXPECT_FALSE(PanelFrameRules::showsToolbar(customer, &talk));
  EXPECT_TRUE(PanelFrameRules::showsToolbar(data, &talk));
  EXPECT_FALSE(PanelFrameRules::showsToolbar(card(QStringLiteral("conv_1")), &talk));
}

TEST(PanelFrameRules, ExportCardIsTheCardAsDisplayed) {
  ChartPanelState chart;
  InsightCardModel handed = card(QStringLiteral("live_1"), QStringLiteral("Ventas de hoy"));
  handed.chartPoints = QList<double>{10, 20};
  handed.chartLabels = QStringList{QStringLiteral("A"), QStringLiteral("B")};
  chart.resetForCard(handed);
  // Set after the reset, so the export has to take its kind from the state and its title and
  // points from the card.
  chart.chartStyle = QStringLiteral("donut");

  InsightCardModel exported = PanelFrameRules::activeExportCard(handed, chart);
  EXPECT_EQ(exported.title, QStringLiteral("Ventas de hoy"));
  EXPECT_EQ(exported.chartPoints, (QList<double>{10, 20}));
  EXPECT_EQ(exported.chartKind, QStringLiteral("donut"));

  InsightCardModel week = card(QStringLiteral("live_9"), QStringLiteral("Ventas de la semana"));
  week.chartPoints = QList<double>{70, 140};
  week.chartLabels = QStringList{QStringLiteral("A"), QStringLiteral("B")};
  // The cache key and the chosen period must be the same text for the cached card to replace the
  // handed one in the export.
  chart.periodCache.insert(QStringLiteral("semana"), week);
  chart.chartPeriod = QStringLiteral("semana");
  exported = PanelFrameRules::activeExportCard(handed, chart);
  EXPECT_EQ(exported.title, QStringLiteral("Ventas de la semana"));
  EXPECT_EQ(exported.chartPoints, (QList<double>{70, 140}));

  ChartPanelState empty;
  const InsightCardModel bare = card(QStringLiteral("live_2"));
  empty.resetForCard(bare);
  // A dimension is chosen although there is nothing to draw: the export must not gain an empty
  // list of points.
  empty.dimension = QStringLiteral("customer");
  exported = PanelFrameRules::activeExportCard(bare, empty);
  EXPECT_FALSE(exported.chartPoints) << "absent stays absent";
  EXPECT_EQ(exported.chartKind, QStringLiteral("bar"));
}
