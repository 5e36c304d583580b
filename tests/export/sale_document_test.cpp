/*
 * Checks how the data of a sale card becomes the texts and amounts a receipt prints. Each test
 * passes JSON through read(), which wraps it in a card and calls SaleDocument::fromCard with a
 * fixed shop, company, moment and web address, and then compares the resulting fields. The cases
 * cover defaults for missing keys, amounts written as text, and where the lines come from: the
 * items list, the table rows, or a single line made from the title. No files or window are
 * involved.
 */
#include "services/export/sale_document.h"

#include <gtest/gtest.h>

namespace {

// The 41 seconds are deliberate: the issue time is expected as 09:05:00, which shows that seconds
// are dropped and not copied.
const QDateTime kNow(QDate(2025, 3, 7), QTime(9, 5, 41));

// The card title matters to the results, because it stands in for a missing document number and
// names the single line used when there are no items.
SaleDocument read(const std::optional<Json>& data, std::optional<QList<Json>> rows = std::nullopt) {
  InsightCardModel card;
  card.id = QStringLiteral("v");
  card.title = QStringLiteral("Venta mostrador");
  card.voucherData = data;
  card.tableRows = std::move(rows);
  return SaleDocument::fromCard(QStringLiteral("Centro"), card, QStringLiteral("Bodega Sol"), kNow,
                                QStringLiteral("https://korvalis.example/c"));
}

// An empty object is valid data, so no error is set. The number falls back to the title in
// capitals, the trade name to the shop, and the one line to the title with quantity 1.
TEST(SaleDocument, MissingKeysTakeTheirDefaults) {
  const SaleDocument doc = read(Json::object());
  EXPECT_TRUE(doc.error.isEmpty());
  EXPECT_EQ(doc.documentTitle, QStringLiteral("NOTA DE VENTA"));
  EXPECT_EQ(doc.documentNumber, QStringLiteral("VENTA MOSTRADOR"));
  EXPECT_EQ(doc.customerName, QStringLiteral("CLIENTE GENERAL"));
  EXPECT_EQ(doc.customerDocLabel + u' ' + doc.customerDoc, QStringLiteral("DNI -"));
  EXPECT_EQ(doc.paymentCondition, QStringLiteral("CONTADO (CANCELADO)"));
  EXPECT_EQ(doc.paymentMethod, QStringLiteral("EFECTIVO"));
  EXPECT_EQ(doc.tradeName, QStringLiteral("Centro"));
  EXPECT_EQ(doc.companyName, QStringLiteral("Bodega Sol"));
  EXPECT_EQ(doc.issueDate, QStringLiteral("07/03/2025"));
  EXPECT_EQ(doc.issueTime, QStringLiteral("09:05:00"));
  EXPECT_EQ(doc.trackingUrl, QStringLiteral("https://korvalis.example/c"));
  EXPECT_EQ(doc.total, 0);
  ASSERT_EQ(doc.items.size(), 1);
  const SaleDocumentItem& item = doc.items.first();
  EXPECT_EQ(QStringList({item.item, item.name, item.qty, item.unit, item.price, item.total}),
            QStringList({"1", "Venta mostrador", "1", "NIU", "0.00", "0.00"}));
}

// An empty string counts as given and is not replaced by CLIENTE GENERAL, while a null seller
// gives empty text. The establishment key is used when no trade name is present, and its outer
// blanks are trimmed.
TEST(SaleDocument, EmptyTextIsPresentAndTradeNameFallsBackToTheEstablishmentKey) {
  const SaleDocument doc = read(Json{{"customer_name", ""}, {"establishment_name", " Sede Norte "}, {"seller_name", nullptr}});
  EXPECT_EQ(doc.customerName, QString());
  EXPECT_EQ(doc.tradeName, QStringLiteral("Sede Norte"));
  EXPECT_EQ(doc.seller, QString());
}

// The total is kept as Json so that numbers, text and null all go through the same reading.
struct TotalCase {
  const char* name;
  Json total;
  double expected;
};
void PrintTo(const TotalCase& c, std::ostream* os) { *os << c.name; }

class SaleDocumentTotal : public ::testing::TestWithParam<TotalCase> {};

TEST_P(SaleDocumentTotal, ReadsNumbersAndNumberText) { EXPECT_DOUBLE_EQ(read(Json{{"total", GetParam().total}}).total, GetParam().expected); }

// The point is the decimal mark and a comma may only group thousands: "1,250" is 1250, but "12,5"
// is no valid grouping and reads as 0, as do words and null. Outer blanks and a leading currency
// mark are ignored.
INSTANTIATE_TEST_SUITE_P(Totals, SaleDocumentTotal,
                         ::testing::Values(TotalCase{"number", 150, 150}, TotalCase{"text", "150.5", 150.5},
                                           TotalCase{"blanks", " 20 ", 20}, TotalCase{"thousands", "1,250.00", 1250},
                                           TotalCase{"millions", "1,234,567.5", 1234567.5},
                                           TotalCase{"decimal_comma", "12,5", 0}, TotalCase{"three_decimals", "24.140", 24.14},
                                           TotalCase{"grouped_thousands_only", "1,250", 1250},
                                           TotalCase{"currency_mark", "S/ 1,250.00", 1250},
                                           TotalCase{"words", "diez", 0}, TotalCase{"null", nullptr, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SaleDocument, ItemsFromTheListOfMaps) {
  // The plain text entry is skipped and not counted, so the third map is numbered 3 although it is
  // the fourth entry. Without a subtotal the line is quantity times price, 2 x 12.5 = 25.00; a
  // given subtotal wins, 30.00 over 1.5 x 10. An unreadable quantity becomes 1, and 9.999 is
  // rounded to 10.00.
  const SaleDocument doc = read(Json{{"total", 40},
                                     {"items", Json::array({"texto", Json{{"quantity", 2}, {"price", "12.5"}},
                                                            Json{{"quantity", 1.5}, {"price", 10}, {"subtotal", "30"},
                                                                 {"name", "Queso"}, {"unit_code", "KGM"}, {"item", "A7"}},
                                                            Json{{"quantity", "x"}, {"subtotal", 9.999}}})}});
  ASSERT_EQ(doc.items.size(), 3);
  const auto row = [](const SaleDocumentItem& i) { return QStringList({i.item, i.name, i.qty, i.unit, i.price, i.total}); };
  EXPECT_EQ(row(doc.items[0]), QStringList({"1", "Servicio / Producto", "2", "NIU", "12.50", "25.00"}));
  // A subtotal written as text is read as the amount it is.
  EXPECT_EQ(row(doc.items[1]), QStringList({"A7", "Queso", "1.50", "KGM", "10.00", "30.00"}));
  EXPECT_EQ(row(doc.items[2]), QStringList({"3", "Servicio / Producto", "1", "NIU", "0.00", "10.00"}));
}

// A DECIMAL column arrives as text: "1.125" kilos at "21.455" a kilo, as the voucher and the
// ticket print them.
TEST(SaleDocument, DecimalTextIsReadWithThePointAsTheDecimalMark) {
  // Three decimals after a point must not be taken for thousands. Needed decimals are kept, so
  // 1.125 and 21.455 stay whole, while "1.000" prints as 1 and "2.500" as 2.50. The second line
  // has no subtotal and gets 1 x 2.50.
  const SaleDocument doc = read(Json{{"total", "26.64"},
                                     {"items", Json::array({Json{{"quantity", "1.125"}, {"price", "21.455"}, {"subtotal", "24.14"},
                                                                 {"name", "Queso fresco"}, {"unit_code", "KGM"}},
                                                            Json{{"quantity", "1.000"}, {"price", "2.500"}}})}});
  ASSERT_EQ(doc.items.size(), 2);
  const auto figures = [](const SaleDocumentItem& i) { return QStringList({i.qty, i.price, i.total}); };
  EXPECT_EQ(figures(doc.items[0]), QStringList({"1.125", "21.455", "24.14"}));
  EXPECT_EQ(figures(doc.items[1]), QStringList({"1", "2.50", "2.50"}));
  EXPECT_DOUBLE_EQ(doc.total, 26.64);
}

TEST(SaleDocument, TableRowsWhenTheListHasNoMaps) {
  // The list holds entries but no maps, so the table rows are used. The name may come under either
  // column heading, and a row without a price shows the document's total, 18.00, as price and
  // total.
  const SaleDocument doc = read(Json{{"total", 18}, {"items", Json::array({"a", 1})}},
                                QList<Json>{Json{{"Producto / Servicio", "Pan"}, {"Cant.", 3}}, Json{{"Concepto", "Leche"}}});
  ASSERT_EQ(doc.items.size(), 2);
  EXPECT_EQ(doc.items[0].name, QStringLiteral("Pan"));
  EXPECT_EQ(doc.items[0].qty, QStringLiteral("3"));
  EXPECT_EQ(doc.items[0].price, QStringLiteral("18.00"));
  EXPECT_EQ(doc.items[0].total, QStringLiteral("18.00"));
  EXPECT_EQ(doc.items[1].item, QStringLiteral("2"));
  EXPECT_EQ(doc.items[1].name, QStringLiteral("Leche"));
}

// Text in place of a list sets the error, while null is treated like a missing key and leaves the
// document valid.
TEST(SaleDocument, ItemsThatAreNotAListFailTheDocument) {
  EXPECT_FALSE(read(Json{{"items", "Pan"}}).error.isEmpty());
  EXPECT_TRUE(read(Json{{"items", nullptr}}).error.isEmpty());
}

}  // namespace
