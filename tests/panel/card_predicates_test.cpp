/*
 * Checks the rules that decide how a card is treated from its rows, its data maps and the reply's
 * text. Two parameterised suites cover whether rows can be charted, both directly and through
 * ChartableRowsCache, and what a reply asks the user for. The remaining tests build cards and
 * messages by hand to fix which source wins when a card's id, figures or maps and the message
 * point different ways.
 */
#include "widgets/panel/answer_text.h"
#include "widgets/panel/card_predicates.h"
#include "widgets/panel/chartable_rows_cache.h"

#include "panel_test_support.h"

#include <gtest/gtest.h>

using namespace PanelTest;

// The rows field is JSON text for an array of objects, which rows() parses into the list the
// predicates take.
struct ChartableCase {
  const char* name;
  const char* rows;
  bool expected;
};
// Makes GoogleTest print the case's name in place of the struct's bytes.
void PrintTo(const ChartableCase& c, std::ostream* os) { *os << c.name; }

// Both tests on this fixture run for each case below, so a new case checks the direct predicate
// and the cache together.
class ChartableRows : public ::testing::TestWithParam<ChartableCase> {};

TEST_P(ChartableRows, CountsRowsWithAnAmount) {
  EXPECT_EQ(CardPredicates::rowsHaveChartableNumbers(rows(GetParam().rows)), GetParam().expected);
}

// The kept answer is the one for the rows asked about, whatever was asked before them.
TEST_P(ChartableRows, TheKeptAnswerFollowsTheRowsAskedAbout) {
  const QList<Json> asked = rows(GetParam().rows);
  // One list answers true and the other false, so whichever answer the case expects, one of the
  // two calls between the repeated questions has the opposite one, and a stale answer would show.
  const QList<Json> chartable = rows(R"([{"Total": "S/ 1"}, {"Total": "S/ 2"}])");
  const QList<Json> plain = rows(R"([{"Cliente": "A"}, {"Cliente": "B"}])");
  ChartableRowsCache cache;
  EXPECT_EQ(cache.chartable(asked), GetParam().expected);
  EXPECT_EQ(cache.chartable(QList<Json>(asked)), GetParam().expected) << "a copy of the same rows";
  EXPECT_TRUE(cache.chartable(chartable));
  EXPECT_EQ(cache.chartable(asked), GetParam().expected);
  EXPECT_FALSE(cache.chartable(plain));
  EXPECT_EQ(cache.chartable(asked), GetParam().expected);
  // The same rows with one more: another answer may hold.
  QList<Json> longer = chartable;
  longer.append(asked);
  // The expected value comes from the uncached predicate, because the appended rows differ from
  // case to case.
  EXPECT_EQ(cache.chartable(longer), CardPredicates::rowsHaveChartableNumbers(longer));
}

// One row with an amount is not enough, alone or among three; the true cases have two. An amount
// may come from an "S/" value under a neutral key such as Nota, or from a digit under a key such
// as Total or Stock. Plain numbers under Codigo do not count, nor does Monto without a digit.
INSTANTIATE_TEST_SUITE_P(
    Panel, ChartableRows,
    ::testing::Values(
        ChartableCase{"OneRow", R"([{"Total": "S/ 10"}])", false},
        ChartableCase{"OnlyOneOfThreeHasAmount", R"([{"Cliente": "A", "Total": "12"}, {"Cliente": "B"}, {"Cliente": "C"}])",
                      false},
        ChartableCase{"SolesPrefixAndTotalDigit", R"([{"Nota": " S/ 5"}, {"Total": "abc 3"}])", true},
        ChartableCase{"AmountColumnWithoutDigits", R"([{"Monto": "-"}, {"Monto": "n/a"}])", false},
        ChartableCase{"NumbersUnderNeutralKeys", R"([{"Codigo": 12}, {"Codigo": 14}])", false},
        ChartableCase{"StockCounts", R"([{"Producto": "Arroz", "Stock": 12}, {"Producto": "Azúcar", "Stock": 4}])", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Each text carries an expected answer for all three predicates, so a case also shows that the
// other two do not claim it.
struct AskingCase {
  const char* name;
  const char* text;
  bool cash;
  bool customer;
  bool items;
};
void PrintTo(const AskingCase& c, std::ostream* os) { *os << c.name; }

class AskingPredicates : public ::testing::TestWithParam<AskingCase> {};

TEST_P(AskingPredicates, RecogniseWhatTheReplyAsksFor) {
  const QString text = QString::fromUtf8(GetParam().text);
  EXPECT_EQ(CardPredicates::isAskingForCashAmount(text), GetParam().cash);
  EXPECT_EQ(CardPredicates::isAskingForCustomerDniRuc(text), GetParam().customer);
  // With no card passed, the text alone decides here; the card's part is tested separately below.
  EXPECT_EQ(CardPredicates::isAskingForSaleItems(text, nullptr), GetParam().items);
}

// The near misses mark the limits: DNI without RUC is not a request for the customer, a product
// question with neither a quantity nor a request to state it is not one for sale items, and the
// interactive form counts only when a document such as a boleta is named. Case does not matter for
// "CAJA", and "indicame" is accepted without its accent.
INSTANTIATE_TEST_SUITE_P(
    Panel, AskingPredicates,
    ::testing::Values(
        AskingCase{"CashAmount", "¿Con qué monto inicial quieres abrir la CAJA?", true, false, false},
        AskingCase{"CashAmountOtherWording", "Dime el monto inicial para abrir tu caja", true, false, false},
        AskingCase{"RegisterCustomer", "Vamos a registrar al cliente", false, true, false},
        AskingCase{"DniRucWithDigits", "Indícame el DNI (8 dígitos) o RUC", false, true, false},
        AskingCase{"DniAloneIsNotEnough", "Indícame el DNI del cliente", false, false, false},
        AskingCase{"ProductWithQuantity", "Dime el producto o servicio y la cantidad", false, false, true},
        AskingCase{"ProductWithoutDocumentWord", "¿Qué producto o servicio buscas?", false, false, false},
        AskingCase{"FormForDocument", "Usa el formulario interactivo para tu boleta", false, false, true},
        AskingCase{"FormWithoutDocument", "Usa el formulario interactivo", false, false, false},
        AskingCase{"IndicameProducto", "indicame el producto o servicio", false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PanelCardPredicates, OnlyTheShownStartOfALongReplyIsRead) {
  const QString ask = QStringLiteral("Dime el monto inicial para abrir tu caja");
  // The filler alone uses up the whole shown length, so a request placed after it starts beyond
  // the part that is read, while the same request placed first lies within it.
  const QString filler(AnswerText::kShownLength, QLatin1Char('x'));
  EXPECT_TRUE(CardPredicates::isAskingForCashAmount(ask + QLatin1Char(' ') + filler));
  EXPECT_FALSE(CardPredicates::isAskingForCashAmount(filler + QLatin1Char(' ') + ask));
}

TEST(PanelCardPredicates, BuilderStatusAsksForItemsWhateverTheText) {
  InsightCardModel builder = card(QStringLiteral("c1"));
  builder.customerData = json(R"({"status": "builder"})");
  // The text is empty, so the true answer can come only from the card's status.
  EXPECT_TRUE(CardPredicates::isAskingForSaleItems(QString(), &builder));
  // A status that is a number rather than a string must give a plain false, not a failed
  // conversion.
  builder.customerData = json(R"({"status": 1})");
  EXPECT_FALSE(CardPredicates::isAskingForSaleItems(QString(), &builder));
}

TEST(PanelCardPredicates, ActionFlowByMapsAndText) {
  InsightCardModel issued = card(QStringLiteral("c1"));
  // An empty voucher map and a customer status of "preview" together outweigh a reply whose text
  // would otherwise start the flow, as the plain card further down shows.
  issued.voucherData = Json::object();
  issued.customerData = json(R"({"status": "preview"})");
  const ChatMessage asking = reply(QStringLiteral("Vamos a registrar al cliente"));
  EXPECT_FALSE(CardPredicates::isInteractiveActionFlow(issued, &asking));
  InsightCardModel customer = card(QStringLiteral("c2"));
  // An empty customer object is enough by itself: the map's presence counts, even with no message
  // to read.
  customer.customerData = Json::object();
  EXPECT_TRUE(CardPredicates::isInteractiveActionFlow(customer, nullptr));
  const InsightCardModel plain = card(QStringLiteral("c3"));
  EXPECT_TRUE(CardPredicates::isInteractiveActionFlow(plain, &asking));
  EXPECT_FALSE(CardPredicates::isInteractiveActionFlow(plain, nullptr));
}

TEST(PanelCardPredicates, ConversationalCard) {
  // Without a card the message decides, and it must hold more than spaces; with neither there is
  // nothing conversational to show.
  const ChatMessage hello = reply(QStringLiteral("Hola"));
  const ChatMessage blank = reply(QStringLiteral("   "));
  EXPECT_TRUE(CardPredicates::isGeneralConversationalCard(nullptr, &hello));
  EXPECT_FALSE(CardPredicates::isGeneralConversationalCard(nullptr, &blank));
  EXPECT_FALSE(CardPredicates::isGeneralConversationalCard(nullptr, nullptr));

  InsightCardModel conv = card(QStringLiteral("CONV_123"));
  conv.chartPoints = QList<double>{1, 2};
  EXPECT_TRUE(CardPredicates::isGeneralConversationalCard(&conv, &hello)) << "the id decides before the points";

  InsightCardModel figures = card(QStringLiteral("live_1"));
  // An item with an amount makes the card one of figures, while a worded value such as "Abierta"
  // leaves it conversational under the same id and message.
  figures.items = {CardItem{QStringLiteral("Ventas"), QStringLiteral("S/ 10")}};
  EXPECT_FALSE(CardPredicates::isGeneralConversationalCard(&figures, &hello));
  figures.items = {CardItem{QStringLiteral("Estado"), QStringLiteral("Abierta")}};
  EXPECT_TRUE(CardPredicates::isGeneralConversationalCard(&figures, &hello));

  InsightCardModel greeting = card(QStringLiteral("live_2"));
  // The table row is there to show that a greeting situation keeps the card conversational even
  // when it carries data. The match ignores case, or at least accepts the capital in "Greeting".
  greeting.tableRows = rows(R"([{"a": 1}])");
  greeting.decisionMeta = AiDecisionMetadata{QStringLiteral("Greeting")};
  EXPECT_TRUE(CardPredicates::isGeneralConversationalCard(&greeting, &hello));
  ChatMessage salesReply = hello;
  // Only the message's metadata differs from the previous check, so the change from true to false
  // comes from it alone.
  salesReply.decisionMeta = AiDecisionMetadata{QStringLiteral("ventas")};
  EXPECT_FALSE(CardPredicates::isGeneralConversationalCard(&greeting, &salesReply))
      << "the message's situation wins over the card's";
}
