// The texts and choices the card toolbar, the download preview and the catalogue make without a
// window: WhatsApp messages, the sheet's options, the preview's kind, chart and table, and the
// catalogue's order.
#include "export_fixture.h"
#include "core/chart_series.h"
#include "services/context/business_context_service.h"
#include "widgets/export/card_share_text.h"
#include "widgets/export/card_toolbar_model.h"
#include "widgets/export/predefined_catalog_model.h"
#include "widgets/export/report_preview_model.h"

#include <algorithm>
#include <numeric>
#include <rapidcheck/gtest.h>

namespace {

// Data that is not empty is what makes a card a sale document; an empty map leaves it an ordinary
// one.
InsightCardModel voucherCard(const Json& data) {
  InsightCardModel card;
  card.title = QStringLiteral("Boleta");
  card.voucherData = data;
  return card;
}

struct VoucherTextCase {
  const char* name;
  Json data;
  const char* expected;
};

void PrintTo(const VoucherTextCase& value, std::ostream* out) { *out << value.name; }

class VoucherShareText : public ::testing::TestWithParam<VoucherTextCase> {};

TEST_P(VoucherShareText, ReadsTheSaleDocument) {
  EXPECT_EQ(CardShareText::voucherMessage(GetParam().data, QStringLiteral("Bodega Sol")), QString::fromUtf8(GetParam().expected));
}

// Title and number are joined by a space even when the number is missing, hence the space before
// the closing star. The company in the data wins over the name passed in, the title is trimmed,
// and the A4 link is printed before the ticket link whatever their order in the data. A link of
// spaces is left out. A total may be a number or text: 125 gives 125.00, and a word gives 0.00.
INSTANTIATE_TEST_SUITE_P(
    Vouchers, VoucherShareText,
    ::testing::Values(
        VoucherTextCase{"OnlyATotal", {{"total", 125}},
                        "🧾 *COMPROBANTE DE PAGO *\n🏢 Bodega Sol\n👤 Cliente: CLIENTE VARIOS\n💰 Total: S/ 125.00\n"
                        "🤖 _Emitido con Ixa (v0.9.4)_"},
        VoucherTextCase{"FullDocumentWithBothLinks",
                        {{"doc_type_title", " BOLETA "}, {"document_number", "B001-7"}, {"customer_name", "Ana"},
                         {"company_name", "Sol SAC"}, {"total", "1234.5"}, {"pdf_ticket_url", "https://t"},
                         {"pdf_a4_url", "https://a"}},
                        "🧾 *BOLETA B001-7*\n🏢 Sol SAC\n👤 Cliente: Ana\n💰 Total: S/ 1234.50\n📄 *PDF A4:* https://a\n"
                        "🧾 *Ticket 80mm:* https://t\n🤖 _Emitido con Ixa (v0.9.4)_"},
        VoucherTextCase{"TextTotalAndBlankLink", {{"total", "89.9"}, {"pdf_a4_url", "  "}},
                        "🧾 *COMPROBANTE DE PAGO *\n🏢 Bodega Sol\n👤 Cliente: CLIENTE VARIOS\n💰 Total: S/ 89.90\n"
                        "🤖 _Emitido con Ixa (v0.9.4)_"},
        // The same money the PDF prints: grouped thousands and a currency mark are read.
        VoucherTextCase{"GroupedTotal", {{"total", "S/ 1,250.00"}},
                        "🧾 *COMPROBANTE DE PAGO *\n🏢 Bodega Sol\n👤 Cliente: CLIENTE VARIOS\n💰 Total: S/ 1250.00\n"
                        "🤖 _Emitido con Ixa (v0.9.4)_"},
        VoucherTextCase{"UnreadableTotal", {{"total", "mucho"}},
                        "🧾 *COMPROBANTE DE PAGO *\n🏢 Bodega Sol\n👤 Cliente: CLIENTE VARIOS\n💰 Total: S/ 0.00\n"
                        "🤖 _Emitido con Ixa (v0.9.4)_"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CardShareTextTest, OrdinaryCardsListTheirFiguresAndTheCloudLink) {
  InsightCardModel card;
  card.title = QStringLiteral("Ventas");
  // With neither figures nor a link an empty line stands before the signature; the fuller message
  // below has none.
  EXPECT_EQ(CardShareText::toolbarCardMessage(card, QStringLiteral("Bodega Sol"), QStringLiteral("Centro"), std::nullopt),
            QStringLiteral("📊 *Ventas*\n🏢 Bodega Sol (Centro)\n\n🤖 _Ixa (v0.9.4)_"));
  card.items = {CardItem{QStringLiteral("Total"), QStringLiteral("S/ 20.00"), {}, {}}};
  EXPECT_EQ(CardShareText::toolbarCardMessage(card, QStringLiteral("Bodega Sol"), QStringLiteral("Centro"), QStringLiteral("https://f")),
            QStringLiteral("📊 *Ventas*\n🏢 Bodega Sol (Centro)\n• Total: S/ 20.00\n📄 *Ver archivo:* https://f\n🤖 _Ixa (v0.9.4)_"));
  EXPECT_EQ(CardShareText::previewCardMessage(card, QStringLiteral("Bodega Sol"), QStringLiteral("Centro"), QStringLiteral("https://f")),
            QStringLiteral("📊 *Ventas*\n🏢 Bodega Sol (Centro)\n• Total: S/ 20.00\n📄 Descargar archivo: https://f"));
  // Without its own links, the preview's sale-document text points at the cloud copy.
  EXPECT_TRUE(CardShareText::voucherMessage({{"total", 1}}, QStringLiteral("B"), QStringLiteral("https://c"))
                  .contains(QStringLiteral("\n📄 *Ver comprobante:* https://c\n")));
}

TEST(CardToolbarModelTest, OffersBySortOfCard) {
  using CardToolbarModel::Action;
  const auto actions = [](const InsightCardModel& card) {
    QList<QList<Action>> rows;
    for (const auto& row : CardToolbarModel::optionRows(card)) {
      QList<Action> actions;
      for (const auto& option : row) actions << option.action;
      rows << actions;
    }
    return rows;
  };
  InsightCardModel ordinary;
  ordinary.voucherData = Json::object();  // an empty map is an ordinary card
  EXPECT_EQ(CardToolbarModel::caption(ordinary), QStringLiteral("PDF · Excel · Imagen · WhatsApp"));
  EXPECT_EQ(actions(ordinary), (QList<QList<Action>>{{Action::pdf, Action::excel}, {Action::image, Action::myFiles}}));
  EXPECT_EQ(CardToolbarModel::optionRows(ordinary)[0][0].title, QStringLiteral("Descargar PDF"));

  const InsightCardModel voucher = voucherCard({{"total", 1}});
  EXPECT_EQ(CardToolbarModel::caption(voucher), QStringLiteral("PDF · Ticket · WhatsApp"));
  // A sale document swaps Excel for the ticket and drops the image, which leaves the second row
  // with one option.
  EXPECT_EQ(actions(voucher), (QList<QList<Action>>{{Action::pdf, Action::ticket}, {Action::myFiles}}));
  EXPECT_EQ(CardToolbarModel::optionRows(voucher)[0][0].title, QStringLiteral("Descargar PDF A4"));
  EXPECT_EQ(CardToolbarModel::whatsAppOption(voucher).subtitle, QStringLiteral("Compartir comprobante al instante con tu cliente"));
}

struct KindCase {
  const char* label;
  const char* fileName;
  ReportPreviewModel::Kind kind;
};

void PrintTo(const KindCase& value, std::ostream* out) { *out << value.label; }

class PreviewKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(PreviewKind, FollowsTheLabelThenTheFileName) {
  ExportResult result;
  result.fileName = QString::fromUtf8(GetParam().fileName);
  EXPECT_EQ(ReportPreviewModel::kindOf(QString::fromUtf8(GetParam().label), result), GetParam().kind);
}

// A file name can overrule the label: Excel with grafico.PNG is an image, and the extension is
// read without regard to case. With no file name the label alone decides.
INSTANTIATE_TEST_SUITE_P(Labels, PreviewKind,
                         ::testing::Values(KindCase{"Imagen HD", "", ReportPreviewModel::Kind::image},
                                           KindCase{"PDF A4", "", ReportPreviewModel::Kind::pdf},
                                           KindCase{"Ticket 80mm", "Ticket_B001.pdf", ReportPreviewModel::Kind::pdf},
                                           KindCase{"Excel", "x.xlsx", ReportPreviewModel::Kind::excel},
                                           KindCase{"Excel", "grafico.PNG", ReportPreviewModel::Kind::image}));

// Weights are thousandths of the total: of 40, the 30 gives 750 and the 10 gives 250. The zero
// point gets 1, so it still shows, which lets the sum pass 1000.
TEST(ReportPreviewModelTest, ChartWeightsSharesAndFills) {
  InsightCardModel card;
  card.chartPoints = QList<double>{30, 10, 0};
  card.chartLabels = QStringList{QStringLiteral("Efectivo"), QStringLiteral("Yape")};
  const auto chart = ReportPreviewModel::chartOf(card);
  ASSERT_TRUE(chart);
  QList<int> weights;
  for (const auto& segment : chart->segments) weights << segment.weight;
  EXPECT_EQ(weights, (QList<int>{750, 250, 1}));
  EXPECT_EQ(chart->segments[2].color, QColor::fromRgba(ReportExportService::resolveVibrantChartColor(QStringLiteral("P2"), 2)));
  ASSERT_EQ(chart->legend.size(), 3);
  EXPECT_EQ(chart->legend[0].amountText, QStringLiteral("S/ 30.00 (75.0%)"));
  EXPECT_EQ(chart->legend[2].name, QStringLiteral("Ítem 3"));
  EXPECT_EQ(chart->legend[2].amountText, QStringLiteral("S/ 0.00 (0.0%)"));
  // The fill is measured against the largest point, not the total, and has a floor: 0 of 30
  // becomes 0.06.
  EXPECT_DOUBLE_EQ(chart->legend[1].fill, 10.0 / 30.0);
  EXPECT_DOUBLE_EQ(chart->legend[2].fill, 0.06);

  // With a total of zero there are no shares to draw, so the bar is empty while the legend stays,
  // its fill at 0.1.
  card.chartPoints = QList<double>{0, 0};
  EXPECT_TRUE(ReportPreviewModel::chartOf(card)->segments.isEmpty());
  EXPECT_DOUBLE_EQ(ReportPreviewModel::chartOf(card)->legend[0].fill, 0.1);
  card.chartPoints = QList<double>(9, 1.0);
  // The bar and the legend have different limits: nine points give nine segments but only eight
  // rows.
  EXPECT_EQ(ReportPreviewModel::chartOf(card)->segments.size(), 9);
  EXPECT_EQ(ReportPreviewModel::chartOf(card)->legend.size(), 8);
  card.chartPoints = QList<double>{};
  EXPECT_FALSE(ReportPreviewModel::chartOf(card));
}

// The preview lists what the report lists: the eight largest points, largest first, each with its
// share of every point.
TEST(ReportPreviewModelTest, LegendListsTheLargestPointsAsTheReportDoes) {
  InsightCardModel card;
  // The points add up to 55, so the 10 at index 9 leads with 10 / 55, or 18.2%. The values 2 and 1
  // fall outside the eight rows but still count in that total. The eighth row is 3, filled to 3 /
  // 10.
  card.chartPoints = QList<double>{5, 1, 9, 3, 7, 2, 8, 4, 6, 10};
  card.chartLabels = QStringList{QStringLiteral("Lun")};
  const auto chart = ReportPreviewModel::chartOf(card);
  ASSERT_TRUE(chart);
  ASSERT_EQ(chart->legend.size(), 8);
  QStringList names;
  for (const auto& row : chart->legend) names << row.name;
  // Names go by place in the series, not by rank: index 9 without a label is Ítem 10, while index
  // 0 has the label Lun and comes sixth.
  EXPECT_EQ(names, (QStringList{"Ítem 10", "Ítem 3", "Ítem 7", "Ítem 5", "Ítem 9", "Lun", "Ítem 8", "Ítem 4"}));
  EXPECT_EQ(chart->legend[0].amountText, QStringLiteral("S/ 10.00 (18.2%)"));
  // The colour also goes by the index in the series, 9, and not by the row, 0.
  EXPECT_EQ(chart->legend[0].color, QColor::fromRgba(ReportExportService::resolveVibrantChartColor(QStringLiteral("Ítem 10"), 9)));
  EXPECT_DOUBLE_EQ(chart->legend[7].fill, 0.3);
}

// The preview's bar is at most as wide as its dialog: 460 pixels.
constexpr int kBarPixels = 460;

// However long the series, the bar has no more segments than it has room for, each a pixel and its
// gap. While the points fit, each has its own; a longer series shows the points the legend lists, in
// series order, then one segment for all the others, each with its share of the whole series.
RC_GTEST_PROP(ReportPreviewModelProperty, TheBarFitsItsPixelsWithTheWholeSeriesShares, ()) {
  // Two ranges are used so that both short series, drawn point by point, and long ones, which must
  // be gathered, are tried often. The upper bounds are excluded: 1 to 39 and 40 to 5999.
  const int length = *rc::gen::oneOf(rc::gen::inRange(1, 40), rc::gen::inRange(40, 6000));
  const std::vector<int> values = *rc::gen::container<std::vector<int>>(size_t(length), rc::gen::inRange(0, 5000));
  InsightCardModel card;
  card.chartPoints = QList<double>(values.begin(), values.end());
  const QList<double>& points = *card.chartPoints;
  const auto chart = ReportPreviewModel::chartOf(card);
  RC_ASSERT(chart.has_value());
  const double total = std::accumulate(values.begin(), values.end(), 0.0);
  // The values may all be 0; the shares below would then divide by zero, and the model draws no
  // segments.
  if (total == 0) {
    RC_ASSERT(chart->segments.isEmpty());
    return;
  }
  // Each segment needs 2.5 pixels with its gap, so 460 pixels take at most 184.
  RC_ASSERT(chart->segments.size() <= qsizetype(kBarPixels / 2.5));
  const auto colourOf = [](qsizetype i) {
    return QColor::fromRgba(ReportExportService::resolveVibrantChartColor(ChartSeries::pointName({}, i), int(i)));
  };
  if (chart->segments.size() == points.size()) {
    for (qsizetype i = 0; i < points.size(); ++i) {
      // The lower clamp matters for tiny points: 1 in 5000 rounds to 0 thousandths and would
      // vanish, so it is drawn as 1.
      RC_ASSERT(chart->segments[i].weight == std::clamp(int(std::lround(points[i] / total * 1000)), 1, 1000));
    }
    return;
  }
  QList<qsizetype> listed = ChartSeries::listed(points, 0, ChartSeries::kListed);
  // The listed points come largest first, so they are sorted back by index to match the bar's
  // order.
  std::sort(listed.begin(), listed.end());
  const QList<qint64> tenths = ChartSeries::pointTenths(points);
  qint64 rest = 1000;
  for (qsizetype k = 0; k < listed.size(); ++k) {
    RC_ASSERT(chart->segments[k].weight == std::clamp(int(tenths[listed[k]]), 1, 1000));
    RC_ASSERT(chart->segments[k].color == colourOf(listed[k]));
    // The share taken off is the unclamped one. A listed point with 0 tenths is drawn with weight
    // 1 but takes nothing from the rest.
    rest -= tenths[listed[k]];
  }
  RC_ASSERT(chart->segments.size() == listed.size() + (rest > 0 ? 1 : 0));
  if (rest > 0) RC_ASSERT(chart->segments.last().weight == int(rest));
}

// 100,000 points: eight slivers for the largest, each a tenth of a percent of the whole, and the
// rest of the bar for all the others.
TEST(ReportPreviewModelTest, AHundredThousandPointsDrawTheLargestAndTheRest) {
  InsightCardModel card;
  QList<double> points;
  // 7919 shares no factor with 1000, so each value from 0 to 999 comes up 100 times and the total
  // is 49,950,000. The product stays below 792 million, inside an int.
  for (int i = 0; i < 100000; ++i) points << double((i * 7919) % 1000);
  card.chartPoints = points;
  const auto chart = ReportPreviewModel::chartOf(card);
  ASSERT_TRUE(chart);
  QList<int> weights;
  for (const auto& segment : chart->segments) weights << segment.weight;
  // A value of 999 is far below a tenth of a percent of that total, yet each listed point counts
  // as 1. The rest is 992, so the nine weights add up to 1000.
  EXPECT_EQ(weights, (QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 992}));
}

TEST(ReportPreviewModelTest, LegendAmountsGroupThousandsAsTheFigureBoxesBesideThemDo) {
  InsightCardModel card;
  card.chartPoints = QList<double>{1215, 1234567.891};
  const auto chart = ReportPreviewModel::chartOf(card);
  ASSERT_TRUE(chart);
  // The rows come largest first, so the second point leads. 1215 of 1,235,782.89 is 0.098%, shown
  // as 0.1%.
  EXPECT_EQ(chart->legend[0].amountText, QStringLiteral("S/ 1,234,567.89 (99.9%)"));
  EXPECT_EQ(chart->legend[1].amountText, QStringLiteral("S/ 1,215.00 (0.1%)"));
}

TEST(ReportPreviewModelTest, SummaryAndTableLines) {
  // A summary that only repeats the title, apart from case and outer spaces, is not shown.
  EXPECT_FALSE(ReportPreviewModel::shownSummary(QStringLiteral("  ventas DE hoy "), QStringLiteral("Ventas de hoy")));
  EXPECT_TRUE(ReportPreviewModel::shownSummary(QStringLiteral("Subieron"), QStringLiteral("Ventas")));
  InsightCardModel card;
  card.tableColumns = QStringList{QStringLiteral("Cliente"), QStringLiteral("Nota"), QStringLiteral("Monto")};
  QList<Json> rows;
  for (int i = 0; i < 12; ++i) rows << Json{{"Cliente", " Ana "}, {"Nota", ""}, {"Monto", i}};
  card.tableRows = rows;
  const QStringList lines = ReportPreviewModel::tableLines(card);
  EXPECT_EQ(lines.size(), 8);
  EXPECT_EQ(lines[3], QStringLiteral("Ana · 3"));
}

TEST(PredefinedCatalogModelTest, MapsEveryCatalogueEntryToItsTopic) {
  const QList<QPair<const char*, const char*>> expected = {
      {"Q-EXEC-01", "ventas"},  {"Q-POS-01", "ventas"},     {"Q-VENTAS-02", "ventas"},   {"Q-YAPE-01", "plin"},
      {"Q-METODOS-01", "plin"}, {"Q-CAJA-02", "caja"},       {"Q-RENT-01", "productos_top"}, {"Q-CLI-01", "clientes_top"},
      {"Q-COBROS-02", "receivables"}, {"Q-PAGAR-01", "ventas"}, {"Q-STOCK-01", "stock"},  {"Q-GASTOS-01", "egresos"},
      {"Q-SUNAT-01", "ventas"}, {"Q-PROY-01", "ventas"}};
  const QList<PredefinedQuestionItem> catalogue = BusinessContextService::instance().predefinedQuestionsCatalog();
  for (const auto& [id, key] : expected) {
    // Entries are looked up by id, so their order in the catalogue does not matter, and an id that
    // is gone stops the test before its iterator is read.
    const auto it = std::find_if(catalogue.begin(), catalogue.end(),
                                 [id = QString::fromLatin1(id)](const PredefinedQuestionItem& item) { return item.id == id; });
    ASSERT_NE(it, catalogue.end()) << id;
    EXPECT_EQ(PredefinedCatalogModel::_mapCategoryToKey(it->category, it->id), QString::fromLatin1(key)) << id;
  }
  // The id is the same as in the table, where it gives ventas; here the category names a Caja, and
  // that changes the key.
  EXPECT_EQ(PredefinedCatalogModel::_mapCategoryToKey(QStringLiteral("🖥️ Punto de Venta (POS) · Caja Norte"), QStringLiteral("Q-POS-01")),
            QStringLiteral("caja"));
}

TEST(PredefinedCatalogModelTest, SortsStablyAndFiltersByChip) {
  const QList<PredefinedQuestionItem> catalogue{{"a", "Uno", "qa", ""}, {"b", "Caja", "qb", ""}, {"c", "Uno", "qc", ""}};
  // The larger weight comes first: caja has 42 and moves up, while both Uno entries tie at 40 and
  // must keep their order, a before c.
  const auto sorted = PredefinedCatalogModel::sorted(catalogue, [](const QString& key) { return key == "caja" ? 42 : 40; });
  EXPECT_EQ(sorted[0].id, QStringLiteral("b"));
  EXPECT_EQ(sorted[1].id, QStringLiteral("a"));
  EXPECT_EQ(sorted[2].id, QStringLiteral("c"));
  // Two fixed chips come first, then each category once in the sorted order.
  EXPECT_EQ(PredefinedCatalogModel::chipLabels(sorted), (QStringList{"Todas", "Por Audio", "Caja", "Uno"}));
  EXPECT_EQ(PredefinedCatalogModel::entriesFor(QStringLiteral("Uno"), sorted).size(), 2);
  EXPECT_TRUE(PredefinedCatalogModel::entriesFor(QStringLiteral("Por Audio"), sorted).isEmpty());
  EXPECT_FALSE(PredefinedCatalogModel::showsFrequentQuestions(QStringLiteral("Uno")));
  // Under Todas place 2 is the last one marked, and the chip Uno does not mark even place 0.
  EXPECT_TRUE(PredefinedCatalogModel::isMarked(QStringLiteral("Todas"), 2));
  EXPECT_FALSE(PredefinedCatalogModel::isMarked(QStringLiteral("Todas"), 3));
  EXPECT_FALSE(PredefinedCatalogModel::isMarked(QStringLiteral("Uno"), 0));
}

}  // namespace
