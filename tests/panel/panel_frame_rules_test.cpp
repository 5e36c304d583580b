#include "widgets/panel/panel_frame_rules.h"

#include "panel_test_support.h"

#include <gtest/gtest.h>

using namespace PanelTest;
using PanelFrameRules::Body;

TEST(PanelFrameRules, WidthByWindow) {
  EXPECT_EQ(PanelFrameRules::maxWidth(839), 390);
  EXPECT_EQ(PanelFrameRules::maxWidth(840), 430);
  EXPECT_EQ(PanelFrameRules::maxWidth(400), 372);
  EXPECT_EQ(PanelFrameRules::maxWidth(300), 280);
}

TEST(PanelFrameRules, HeightByContent) {
  const ChatMessage talk = reply(QStringLiteral("Hola"));
  InsightCardModel charted = card(QStringLiteral("live_1"));
  charted.chartPoints = QList<double>{1, 2};
  charted.items = {CardItem{QStringLiteral("Total"), QStringLiteral("S/ 3")}};
  InsightCardModel figures = card(QStringLiteral("live_2"));
  figures.items = {CardItem{QStringLiteral("Total"), QStringLiteral("S/ 3")}};
  EXPECT_EQ(PanelFrameRules::maxHeight(800, std::nullopt, &charted, &talk), 496) << "points make a data card tall";
  EXPECT_EQ(PanelFrameRules::maxHeight(800, QStringLiteral("actions"), nullptr, nullptr), 496);
  EXPECT_EQ(PanelFrameRules::maxHeight(800, std::nullopt, nullptr, &talk), 430);
  EXPECT_EQ(PanelFrameRules::maxHeight(800, std::nullopt, &figures, &talk), 384);
  EXPECT_EQ(PanelFrameRules::maxHeight(300, std::nullopt, &figures, &talk), 240);
}

TEST(PanelFrameRules, BodyChoice) {
  const InsightCardModel figures = card(QStringLiteral("live_1"));
  const ChatMessage talk = reply(QStringLiteral("Hola"));
  const ChatMessage blank = reply(QStringLiteral("  "));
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
