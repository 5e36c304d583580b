// The sale road against the local stand-in's answers: the form's preview command brings a preview
// card, whose confirm command brings the issued document.
#include "stand_in.h"
#include "widgets/forms/issued_voucher.h"
#include "widgets/forms/sale_preview.h"
#include "widgets/forms/sale_voucher.h"
#include "widgets/panel/card_synchronisation.h"

#include "forms_test_support.h"

#include <gtest/gtest.h>

namespace {

const Json& firstCard(const Json& reply) { return reply.at("cards").at(0); }

TEST(VoucherStandInTest, ABoletaGoesFromPreviewToIssuedDocument) {
  DynamicEnvironmentCardsState state;
  state.docType = QStringLiteral("Boleta");
  state.customer.label = QStringLiteral("Ana Soto (45678912)");
  state.productCtrl = QStringLiteral("Tubo PVC 1/2 (rollo)");
  state.quantity = 2;
  state.priceCtrl = QStringLiteral("35");
  state.customer.email = QStringLiteral("ana@correo.pe");
  state.customer.sendEmail = true;
  const CommandOutcome request = SaleVoucher::requestPreview(state, SaleVoucher::accounts({}, {}, {}));
  ASSERT_TRUE(request.command);

  const std::optional<Json> preview = StandIn::formsReply(*request.command, QStringLiteral("Sede Principal"));
  ASSERT_TRUE(preview);
  InsightCardModel previewCard;
  previewCard.id = QStringLiteral("preview");
  previewCard.customerData = firstCard(*preview).at("customer_data");
  CardSynchronisation::apply(state, {&previewCard, nullptr, {}, true});
  ASSERT_TRUE(state.salePrevId);
  const SalePreviewDocument document =
      SalePreviewDocument::read(*previewCard.customerData, state.salePrevId, QStringLiteral("Sede Principal"));
  EXPECT_EQ(document.docLabel, QStringLiteral("Boleta de Venta"));
  EXPECT_EQ(document.total, 70);
  // The product comes back exactly as the shop typed it.
  ASSERT_EQ(document.items.size(), 1);
  EXPECT_EQ(document.items[0].name, QStringLiteral("Tubo PVC 1/2 (rollo)"));

  const std::optional<QString> confirm = SalePreview::confirm(state, document);
  ASSERT_TRUE(confirm);
  const std::optional<Json> issued = StandIn::formsReply(*confirm, QStringLiteral("Sede Principal"));
  ASSERT_TRUE(issued);
  const IssuedVoucherDocument receipt =
      IssuedVoucherDocument::read(firstCard(*issued).at("voucher"), QStringLiteral("title"), IssuerFallback{});
  EXPECT_EQ(receipt.customerName, QStringLiteral("Ana Soto"));
  EXPECT_EQ(receipt.customerDoc, QStringLiteral("45678912"));
  EXPECT_EQ(receipt.total, 70);
  EXPECT_GT(receipt.saleId, 0);
  EXPECT_TRUE(receipt.documentNumber.startsWith(QStringLiteral("B001-")));
}

// The document issued is the one previewed: every line with its fractional quantity and its
// finer price, and the previewed total.
TEST(VoucherStandInTest, TheIssuedDocumentIsThePreviewedOne) {
  DynamicEnvironmentCardsState state;
  InsightCardModel previewCard;
  previewCard.id = QStringLiteral("preview");
  previewCard.customerData = Json::parse(R"({"status":"preview","doc_type":"boleta","name":"Ana Soto",
    "document":"45678912","total":6,"items":[{"name":"Pan","quantity":2.5,"price":2.398},
    {"name":"Leche","quantity":3,"price":1}]})");
  CardSynchronisation::apply(state, {&previewCard, nullptr, {}, true});
  const SalePreviewDocument document =
      SalePreviewDocument::read(*previewCard.customerData, state.salePrevId, QStringLiteral("Centro"));
  const std::optional<Json> issued = StandIn::formsReply(SalePreview::confirmCommand(document, state), QStringLiteral("Centro"));
  ASSERT_TRUE(issued);
  const IssuedVoucherDocument receipt =
      IssuedVoucherDocument::read(firstCard(*issued).at("voucher"), QStringLiteral("title"), IssuerFallback{});
  EXPECT_DOUBLE_EQ(receipt.total, 6);
  ASSERT_EQ(receipt.items.size(), 2);
  EXPECT_DOUBLE_EQ(receipt.items[0].quantity, 2.5);
  EXPECT_DOUBLE_EQ(receipt.items[0].price, 2.398);
  EXPECT_EQ(receipt.items[1].name, QStringLiteral("Leche"));
  EXPECT_DOUBLE_EQ(receipt.items[1].quantity, 3);
}

// Prepares, confirms and issues the form's sale against the stand-in; the issued document.
IssuedVoucherDocument issuedFrom(DynamicEnvironmentCardsState& state) {
  const CommandOutcome request = SaleVoucher::requestPreview(state, SaleVoucher::accounts({}, {}, {}));
  EXPECT_TRUE(request.command) << request.refusal.value_or(QString()).toStdString();
  const std::optional<Json> preview = StandIn::formsReply(request.command.value_or(QString()), QStringLiteral("Centro"));
  EXPECT_TRUE(preview) << request.command.value_or(QString()).toStdString();
  if (!preview) return {};
  InsightCardModel previewCard;
  previewCard.id = QStringLiteral("preview");
  previewCard.customerData = firstCard(*preview).at("customer_data");
  CardSynchronisation::apply(state, {&previewCard, nullptr, {}, true});
  const SalePreviewDocument document =
      SalePreviewDocument::read(*previewCard.customerData, state.salePrevId, QStringLiteral("Centro"));
  const QString confirm = SalePreview::confirmCommand(document, state);
  const std::optional<Json> issued = StandIn::formsReply(confirm, QStringLiteral("Centro"));
  EXPECT_TRUE(issued) << confirm.toStdString();
  if (!issued) return {};
  return IssuedVoucherDocument::read(firstCard(*issued).at("voucher"), QStringLiteral("title"), IssuerFallback{});
}

struct ShopTextCase {
  const char* name;
  // "customer", "product" or "observation".
  const char* field;
  const char* text;
};

void PrintTo(const ShopTextCase& c, std::ostream* out) { *out << c.name; }

class ShopTextRoadTest : public testing::TestWithParam<ShopTextCase> {};

// What a shop types reaches the issued document word for word, through both commands.
TEST_P(ShopTextRoadTest, ReachesTheIssuedDocumentAsTyped) {
  const ShopTextCase& c = GetParam();
  const QString text = QString::fromUtf8(c.text);
  const QString field = QString::fromLatin1(c.field);
  DynamicEnvironmentCardsState state;
  state.customer.label = QStringLiteral("Ana Soto (45678912)");
  if (field == QLatin1String("customer")) state.customer.label = text + QStringLiteral(" (45678912)");
  if (field == QLatin1String("product")) state.productCtrl = text;
  if (field == QLatin1String("observation")) state.observationCtrl = text;
  state.priceCtrl = QStringLiteral("35");
  const IssuedVoucherDocument receipt = issuedFrom(state);
  if (field == QLatin1String("customer")) {
    EXPECT_EQ(receipt.customerName, text);
    EXPECT_EQ(receipt.customerDoc, QStringLiteral("45678912"));
  } else if (field == QLatin1String("product")) {
    ASSERT_EQ(receipt.items.size(), 1);
    EXPECT_EQ(receipt.items[0].name, text);
  } else {
    EXPECT_EQ(receipt.observation, text);
  }
  EXPECT_EQ(receipt.total, 35);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ShopTextRoadTest,
    testing::Values(ShopTextCase{"AddressInTheNote", "observation", "Entregar en Jr. Lima s/n"},
                    ShopTextCase{"AdvanceInTheNote", "observation", "Dejó S/ 50 de adelanto"},
                    ShopTextCase{"PaidWithYapeInTheNote", "observation", "Pagado con Yape 987654321"},
                    ShopTextCase{"KeepInMindInTheNote", "observation", "Tener en cuenta: Op: 4471"},
                    ShopTextCase{"CustomerThatReadsLikeAClause", "customer", "Comercial Pagado con Yape"},
                    ShopTextCase{"ProductThatReadsLikeAClause", "product", "Polo por 3 unidad de regalo"},
                    ShopTextCase{"ProductWithSlash", "product", "Tubo PVC 1/2 s/n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
