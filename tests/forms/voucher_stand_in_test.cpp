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
  state.voucherCustomerCtrl = QStringLiteral("Ana Soto (45678912)");
  state.productCtrl = QStringLiteral("Tubo PVC 1/2 (rollo)");
  state.quantity = 2;
  state.priceCtrl = QStringLiteral("35");
  state.emailCtrl = QStringLiteral("ana@correo.pe");
  state.sendEmail = true;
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

  const std::optional<QString> confirm = SalePreview::confirm(state, document, *previewCard.customerData);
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

}  // namespace
