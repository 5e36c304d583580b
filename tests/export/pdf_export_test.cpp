// The PDFs and PNGs as files, read back by qpdf, pdftotext, pdfinfo and QImage.
#include "export_fixture.h"
#include "independent_reader.h"
#include "pdf_layout.h"
#include "core/chart_colors.h"
#include "core/chart_series.h"
#include "core/written_number.h"
#include "services/assistant/ixa_agent_service_reply.h"
#include "services/export/pdf_report.h"
#include "services/export/png_infographic.h"
#include "widgets/charts/chart_figures.h"
#include "widgets/export/report_preview_model.h"
#include "support/hang_bound.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <charconv>
#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <rapidcheck/gtest.h>
#include <thread>
#include <tuple>

namespace {

// Gives a card with tiles, a chart and a table at once. With rows at 0 the table is an empty list,
// not an absent one, so tests that want no table reset tableRows.
InsightCardModel tableCard(const QString& title, int rows) {
  InsightCardModel card;
  card.id = QStringLiteral("t");
  card.title = title;
  card.subtitle = QStringLiteral("Resumen de caja · Año 2025");
  card.items = {{QStringLiteral("Total vendido"), QStringLiteral("S/ 2,590.50"), QStringLiteral("+12%"), {}},
                {QStringLiteral("Yape"), QStringLiteral("S/ 830.00"), {}, {}}};
  card.chartPoints = QList<double>{1250.5, 830, 0.1};
  // One label fewer than points, so the third point has to be named by its position.
  card.chartLabels = QStringList{QStringLiteral("Efectivo"), QStringLiteral("Yape")};
  card.tableColumns = QStringList{QStringLiteral("Producto"), QStringLiteral("Cliente"), QStringLiteral("Total")};
  QList<Json> list;
  for (int i = 1; i <= rows; ++i) {
    list << Json{{"Producto", QStringLiteral("Artículo ñ%1").arg(i).toStdString()},
                 {"Cliente", "José (VIP)"},
                 {"Total", i == 1 ? "S/ 1,234.50" : "S/ 10"}};
  }
  card.tableRows = list;
  return card;
}

// The total is a fixed text that does not follow the items, whose prices are 1, 2, 3 and so on.
// Keys in extra replace the ones set here, the items included. Its default is an empty object
// because update accepts objects only, not null.
InsightCardModel voucherCard(int items, Json extra = Json::object()) {
  InsightCardModel card;
  card.id = QStringLiteral("v");
  card.title = QStringLiteral("Boleta");
  Json list = Json::array();
  for (int i = 1; i <= items; ++i) {
    list.push_back(Json{{"name", QStringLiteral("Ítem número %1").arg(i).toStdString()}, {"quantity", 1}, {"price", i}});
  }
  Json data{{"document_number", "B001-00000123"}, {"doc_type_title", "Boleta de venta electrónica"},
            {"customer_name", "José Ñañez"}, {"total", "1,250.99"}, {"items", list}};
  data.update(extra);
  card.voucherData = data;
  return card;
}

class PdfExportTest : public ExportTest {
 protected:
  // The file's text as pdftotext lays it out, after qpdf found it sound.
  QString checkedText(const QString& path) {
    const IndependentReader::Run check = IndependentReader::run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    EXPECT_TRUE(check.ok) << check.problem.toStdString() << check.output.toStdString();
    // The layout option keeps words of one printed line together, so a label and its amount can be
    // searched as one string.
    const IndependentReader::Run text =
        IndependentReader::run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(text.ok) << text.problem.toStdString();
    return text.output;
  }
  // Every page's words as pdftotext places them, with their left and right edges in points.
  struct PlacedWord {
    // The text is copied from pdftotext's markup as it stands, so characters that markup escapes
    // stay escaped.
    QString text;
    double xMin = 0;
    double xMax = 0;
  };
  // The bbox output is markup with one page element after another and a word element for each
  // word. Heights are matched but not kept, since callers look only at the words and their left
  // and right edges.
  QList<QList<PlacedWord>> placedWords(const QString& path) {
    const IndependentReader::Run run =
        IndependentReader::run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    EXPECT_TRUE(run.ok) << run.problem.toStdString();
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>"));
    QList<QList<PlacedWord>> pages;
    // The first piece is what comes before the first page, so it is dropped; a page without words
    // still gets an empty list and keeps its place.
    for (const QString& page : run.output.split(QStringLiteral("<page ")).mid(1)) {
      pages.append(QList<PlacedWord>());
      for (QRegularExpressionMatchIterator it = word.globalMatch(page); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        pages.last().append({match.captured(3), match.captured(1).toDouble(), match.captured(2).toDouble()});
      }
    }
    return pages;
  }
  QString info(const QString& path) {
    const IndependentReader::Run run = IndependentReader::run(QStringLiteral("pdfinfo"), {path});
    EXPECT_TRUE(run.ok) << run.problem.toStdString();
    return run.output;
  }
};

// The expected figures follow from tableCard. The chart adds 1,250.50 + 830.00 + 0.10 = 2,080.60,
// of which the first point is 60.1 %. The table adds 1,234.50 and 39 rows of 10, which makes
// 1,624.50. Forty rows do not fit on one page, which brings in the continuation heading and the
// page numbers.
TEST_F(PdfExportTest, ReportShowsEveryBlockAndContinuesLongTables) {
  const ExportResult result = QCoro::waitFor(service().exportCardToPdf(
      QStringLiteral("Centro"), tableCard(QStringLiteral("Ventas del día"), 40), QStringLiteral("Bodega Sol"),
      QStringLiteral("Hoy vendiste **más** que ayer.\n\nYape creció."), false));
  ASSERT_TRUE(result.success) << result.message.toStdString();
  // The title loses its accents and its spaces become underscores; the rest is the fixture's fixed
  // moment to the second.
  EXPECT_EQ(result.fileName, QStringLiteral("Reporte_Ventas_del_dia_20250307_091502.pdf"));
  EXPECT_EQ(result.message, QStringLiteral("Guardado en tu Escritorio: ") + result.fileName);
  // With false as the last argument the file is saved but not handed to the opener.
  EXPECT_TRUE(opener->files.isEmpty());
  const QString text = checkedText(result.filePath);
  for (const char* expected : {"KORVALIS - REPORTE EJECUTIVO", "BODEGA SOL", "Establecimiento: Centro | Emisión: 07/03/2025 09:15",
                               "VENTAS DEL DÍA", "Resumen de caja - Año 2025", "RESUMEN EJECUTIVO DE IXA",
                               "Hoy vendiste más que ayer.", "INDICADORES CLAVE DE GESTIÓN", "TOTAL VENDIDO", "S/ 2,590.50",
                               "Total: S/ 2,080.60 (100%)", "#3 Ítem 3", "S/ 1,250.50 (60.1%)", "DETALLE DE REGISTROS (40)",
                               "Artículo ñ1", "José (VIP)", "Artículo ñ40", "TOTAL GENERAL", "S/ 1,624.50",
                               "Continuación de reporte", "Página 1 de 2", "Página 2 de 2"}) {
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
  }
  // The run of spaces is pdfinfo's own padding and has to match exactly.
  EXPECT_TRUE(info(result.filePath).contains(QStringLiteral("Pages:           2")));
}

TEST_F(PdfExportTest, SaleDocumentCardsGoToTheVoucherWithItsServerLink) {
  const InsightCardModel card = voucherCard(3, Json{{"pdf_url", "https://cdn.example/b.pdf"}, {"pdf_ticket_url", "https://cdn.example/t.pdf"}});
  QByteArray pdfOnly;
  Json data = *card.voucherData;
  // Both links are taken out before the first export, so remoteUrl must come back unset below.
  data.erase("pdf_url");
  data.erase("pdf_ticket_url");
  InsightCardModel withoutLinks = card;
  withoutLinks.voucherData = data;
  const ExportResult a4 = QCoro::waitFor(service().exportCardToPdf(QStringLiteral("Centro"), withoutLinks, QStringLiteral("Bodega Sol"),
                                                                   std::nullopt, false));
  ASSERT_TRUE(a4.success) << a4.message.toStdString();
  // A card with voucherData leaves the report path: the name is built from the document number and
  // carries no time, unlike a report's.
  EXPECT_EQ(a4.fileName, QStringLiteral("Comprobante_B001-00000123.pdf"));
  EXPECT_EQ(a4.message, QStringLiteral("Comprobante guardado: Comprobante_B001-00000123.pdf"));
  EXPECT_FALSE(a4.remoteUrl);
  const QString text = checkedText(a4.filePath);
  // The total sent as "1,250.99" is read as a number and printed without grouping, while names and
  // titles are put in capitals.
  for (const char* expected : {"BOLETA DE VENTA ELECTRÓNICA", "N° B001-00000123", "JOSÉ ÑAÑEZ", "Ítem número 3",
                               "SON: MIL DOSCIENTOS CINCUENTA CON 99/100 SOLES", "S/ 1250.99"}) {
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
  }
  // A4 in whole points.
  EXPECT_TRUE(info(a4.filePath).contains(QStringLiteral("595 x 842 pts")));

  // With links on a host that is not reachable here the local drawing is used, and the link is reported.
  ExportResult linked = QCoro::waitFor(service().exportVoucherPdf(QStringLiteral("Centro"), withoutLinks,
                                                                  QStringLiteral("Bodega Sol"), QStringLiteral("ticket80"), false));
  EXPECT_FALSE(linked.remoteUrl);
  Json onlyA4 = data;
  // Only the A4 link is set while a ticket is asked for, so the reported link also shows that
  // fallback. The address is passed on as it was sent, whatever its scheme.
  onlyA4["pdf_a4_url"] = "ftp://cdn.example/a4.pdf";
  withoutLinks.voucherData = onlyA4;
  linked = QCoro::waitFor(service().exportVoucherPdf(QStringLiteral("Centro"), withoutLinks, QStringLiteral("Bodega Sol"),
                                                     QStringLiteral("ticket80"), false));
  EXPECT_EQ(linked.remoteUrl, QStringLiteral("ftp://cdn.example/a4.pdf"));
  // The same document saved again replaces its file.
  EXPECT_EQ(linked.fileName, QStringLiteral("Ticket_B001-00000123.pdf"));
  // Three exports leave two files, because the second ticket took the name of the first.
  EXPECT_EQ(filesIn("Desktop"), QStringList({QStringLiteral("Comprobante_B001-00000123.pdf"),
                                              QStringLiteral("Ticket_B001-00000123.pdf")}));
}

// Decimals the server sent as text ("1.125" kilos at "21.455") print as those values on both
// vouchers, and a table's money cells add up as the values they are.
TEST_F(PdfExportTest, DecimalTextPrintsAsItsValue) {
  // The first item brings its own subtotal: 1.125 x 21.455 is 24.136875, sent as 24.14. The second
  // has none, so its 2.50 has to be worked out from quantity and price. Together they make the
  // 26.64 sent as the total.
  const Json items = Json::array({Json{{"name", "Queso fresco"}, {"quantity", "1.125"}, {"unit_code", "KGM"},
                                       {"price", "21.455"}, {"subtotal", "24.14"}},
                                  Json{{"name", "Pan"}, {"quantity", "1.000"}, {"price", "2.500"}}});
  const InsightCardModel voucher = voucherCard(0, Json{{"items", items}, {"total", "26.64"}});
  for (const char* format : {"a4", "ticket80"}) {
    const ExportResult result = QCoro::waitFor(service().exportVoucherPdf(
        QStringLiteral("Centro"), voucher, QStringLiteral("Bodega Sol"), QString::fromLatin1(format), false));
    ASSERT_TRUE(result.success) << result.message.toStdString();
    const QString text = checkedText(result.filePath);
    // The ticket prints each line's quantity and amount; the A4 voucher its unit price too.
    for (const char* expected : {"1.125", "24.14", "2.50", "S/ 26.64"}) {
      EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << format << " " << expected;
    }
    if (QLatin1String(format) == QLatin1String("a4")) {
      EXPECT_TRUE(text.contains(QStringLiteral("21.455")));
    }
    // These are the figures that appear when the point is taken for a thousands separator: "1.125"
    // would become 1125 and "2.500" would become 2500.
    for (const char* wrong : {"1125", "21455", "2500"}) EXPECT_FALSE(text.contains(QString::fromLatin1(wrong))) << format << " " << wrong;
  }

  InsightCardModel table = tableCard(QStringLiteral("Ventas"), 2);
  // 21.455 + 1.545 is 23.00 exactly as written, while reading the points as grouping would give
  // 23,000. The cell itself keeps the three decimals it was sent with.
  table.tableRows = QList<Json>{Json{{"Producto", "Queso"}, {"Total", "S/ 21.455"}}, Json{{"Producto", "Pan"}, {"Total", "S/ 1.545"}}};
  const ExportResult report = QCoro::waitFor(
      service().exportCardToPdf(QStringLiteral("Centro"), table, QStringLiteral("Bodega Sol"), std::nullopt, false));
  ASSERT_TRUE(report.success) << report.message.toStdString();
  const QString text = checkedText(report.filePath);
  EXPECT_TRUE(text.contains(QStringLiteral("S/ 21.455"))) << text.toStdString();
  // The gap between label and amount depends on the column widths, so any amount of space is
  // accepted.
  static const QRegularExpression totalRow(QStringLiteral("TOTAL GENERAL\\s+S/ 23\\.00"));
  EXPECT_TRUE(totalRow.match(text).hasMatch()) << text.toStdString();
}

// The words of a report's totals row after "TOTAL GENERAL", left to right; empty when it has none.
QString totalsRow(const QByteArray& pdf) {
  for (const PdfLayout::Page& page : PdfLayout::read(pdf)) {
    for (qsizetype i = 0; i + 1 < page.words.size(); ++i) {
      // Words are placed one by one in the PDF, so the label is found as two neighbours. The
      // search ends at the first such pair.
      if (page.words[i].text != QLatin1String("TOTAL") || page.words[i + 1].text != QLatin1String("GENERAL")) continue;
      const PdfLayout::Box at = page.words[i + 1].box;
      QList<PdfLayout::Word> line;
      for (const PdfLayout::Word& word : page.words) {
        // Keeps the words to the right of the label whose height overlaps it, which allows for
        // small differences in size or baseline. Top is the larger coordinate, as heights count
        // upwards.
        if (word.box.left > at.right && word.box.bottom < at.top && word.box.top > at.bottom) line << word;
      }
      // Words come in the order they were drawn, which need not be left to right.
      std::sort(line.begin(), line.end(), [](const auto& a, const auto& b) { return a.box.left < b.box.left; });
      QStringList texts;
      for (const PdfLayout::Word& word : line) texts << word.text;
      return texts.join(u' ');
    }
  }
  return {};
}

// Only "m" is declared as money. The "t" column has no format, so its total depends on its cells
// being recognised as amounts.
const Json kTotalsColumns = Json::array({{{"key", "p"}, {"label", "Producto"}},
                                         {{"key", "m"}, {"label", "Monto"}, {"format", "money"}},
                                         {{"key", "t"}, {"label", "Total"}}});

// Sends the rows through the reader used for server replies, so a cell reaches the report in the
// form that reader gives it. When no card comes out, the result is empty, since first() on an
// empty list is not allowed.
QByteArray reportOfTable(const Json& rows) {
  const QList<InsightCardModel> cards = IxaAgentReply::readBackendCards(
      Json::array({{{"type", "table"}, {"title", "Ventas"}, {"columns", kTotalsColumns}, {"rows", rows}}}), {}, ReplyScrub{});
  return cards.isEmpty() ? QByteArray()
                         : PdfReport::build(QStringLiteral("Centro"), cards.first(), QStringLiteral("Bodega Sol"), std::nullopt,
                                            QDateTime(QDate(2025, 3, 7), QTime(9, 15)));
}

// A money cell shows its amount to the céntimo, and the totals add the amounts themselves: three of
// 0.333 make S/ 1.00, and a cell written "S/ 21.455" counts 21.455.
TEST(ReportTotals, AddTheAmountsTheServerSent) {
  // Adding the rounded cells would give 3 x 0.33 = 0.99 in the first column. In the second, 21.455
  // + 1.545 + 2 is 25.00, from text with a prefix, plain text and a number.
  const QByteArray pdf = reportOfTable(Json::array({{{"p", "Queso"}, {"m", 0.333}, {"t", "S/ 21.455"}},
                                                    {{"p", "Pan"}, {"m", "0.333"}, {"t", "1.545"}},
                                                    {{"p", "Leche"}, {"m", 0.333}, {"t", 2}}}));
  EXPECT_EQ(totalsRow(pdf), QStringLiteral("S/ 1.00 S/ 25.00"));
}

// Whatever form each cell comes in (a number, decimal text, "S/" and grouped, or free text that is no
// amount), each column's total is the sum of the amounts the server sent, free text adding nothing.
RC_GTEST_PROP(ReportTotals, EveryColumnAddsTheAmountsTheServerSent, ()) {
  // Builds one random cell and the amount it stands for, or nullopt for free text. All forms come
  // from the same digits: a minus sign, 12345 and "67" give the plain text "-12345.67" and the
  // grouped "S/ -12,345.67".
  const auto cell = [] {
    const QString sign = *rc::gen::arbitrary<bool>() ? QStringLiteral("-") : QString();
    // Half of the draws stay below ten, so short figures turn up as often as grouped ones.
    const int whole = *rc::gen::oneOf(rc::gen::inRange(0, 10), rc::gen::inRange(0, 100'000));
    QString fraction;
    // The number of decimals is drawn once, when the loop starts, and lies between 0 and 3.
    for (int decimals = *rc::gen::inRange(0, 4); decimals > 0; --decimals) fraction += QChar(u'0' + *rc::gen::inRange(0, 10));
    const QString tail = fraction.isEmpty() ? QString() : u'.' + fraction;
    QString grouped = QString::number(whole);
    // Commas go in from the right, so the positions still to come do not shift: 12345 has five
    // digits and gets its comma at 2.
    for (qsizetype at = grouped.size() - 3; at > 0; at -= 3) grouped.insert(at, u',');
    const std::string plain = (sign + QString::number(whole) + tail).toStdString();
    double value = 0;
    // Reads the very text that is sent, without regard to locale, so the expected value is the
    // double nearest to what was written.
    std::from_chars(plain.data(), plain.data() + plain.size(), value);
    switch (*rc::gen::inRange(0, 4)) {
      case 0:
        return std::pair<Json, std::optional<double>>{Json(value), value};
      case 1:
        return std::pair<Json, std::optional<double>>{Json(plain), value};
      case 2:
        return std::pair<Json, std::optional<double>>{JsonValues::fromQString(QStringLiteral("S/ ") + sign + grouped + tail), value};
      default:
        // Several of these contain digits on purpose. "20 soles" and "aprox. 20" are prose, and in
        // "1,5" the comma does not separate a group of three, so none of them may add to a total.
        return std::pair<Json, std::optional<double>>{
            Json(*rc::gen::element<std::string>("pendiente", "aprox. 20", "20 soles", "1,5", "-")), std::nullopt};
    }
  };
  Json rows = Json::array();
  // Unset differs from zero: a column of nothing but free text must print no total at all, while
  // one whose amounts cancel out still prints its zero.
  std::optional<double> sums[2];
  for (int n = *rc::gen::inRange(2, 9); n > 0; --n) {
    Json row{{"p", "Producto " + std::to_string(n)}};
    for (int column = 0; column < 2; ++column) {
      const auto [sent, amount] = cell();
      row[column == 0 ? "m" : "t"] = sent;
      // The amounts are added unrounded; rounding happens once, when the sum is written.
      if (amount) sums[column] = sums[column].value_or(0) + *amount;
    }
    rows.push_back(row);
  }
  QStringList expected;
  for (const std::optional<double>& sum : sums) {
    if (sum) expected << WrittenNumber::money(*sum);
  }
  RC_ASSERT(totalsRow(reportOfTable(rows)).toStdString() == expected.join(u' ').toStdString());
}

// The chart block lists the first eight points; its total and their shares count all ten.
TEST_F(PdfExportTest, TheChartTotalCountsEveryPoint) {
  // Ten points of 100 make 1,000.00 and 10.0 % each. Counting only the eight listed would show
  // 800.00 and 12.5 %.
  InsightCardModel card = tableCard(QStringLiteral("Ventas"), 0);
  card.tableRows.reset();
  card.chartPoints = QList<double>(10, 100.0);
  card.chartLabels.reset();
  const ExportResult report = QCoro::waitFor(
      service().exportCardToPdf(QStringLiteral("Centro"), card, QStringLiteral("Bodega Sol"), std::nullopt, false));
  ASSERT_TRUE(report.success) << report.message.toStdString();
  const QString text = checkedText(report.filePath);
  EXPECT_TRUE(text.contains(QStringLiteral("Total: S/ 1,000.00 (100%)"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("S/ 100.00 (10.0%)"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromUtf8("#8 Ítem 8")));
  // Makes sure the ninth point is really left out of the list, without which the total would prove
  // nothing.
  EXPECT_FALSE(text.contains(QStringLiteral("#9 ")));
}

// Rounded over its own eight points and the two it leaves out, the report would show 51 of 316 at
// 16.1 % while the panel, listing all ten, shows 16.2 %: each listed point reads the panel's share in
// the report and in its preview.
TEST_F(PdfExportTest, APointShowsThePanelsShareInTheReport) {
  InsightCardModel card = tableCard(QStringLiteral("Ventas"), 0);
  card.tableRows.reset();
  // The sum is 316 and 51 / 316 is 16.139 %, so plain rounding gives 16.1. The panel moves single
  // tenths so that its shares add up to 100, which is how it arrives at 16.2. The two points left
  // out of the list are 7 and 2.
  card.chartPoints = QList<double>{31, 42, 25, 51, 14, 7, 32, 2, 58, 54};
  card.chartLabels.reset();
  // The yardstick is computed from the whole series, as the panel does, and not from the listed
  // points.
  const ChartFigures panel(*card.chartPoints, {}, 0, false);
  const std::optional<ReportPreviewModel::Chart> preview = ReportPreviewModel::chartOf(card);
  ASSERT_TRUE(preview.has_value());
  const ExportResult report = QCoro::waitFor(
      service().exportCardToPdf(QStringLiteral("Centro"), card, QStringLiteral("Bodega Sol"), std::nullopt, false));
  ASSERT_TRUE(report.success) << report.message.toStdString();
  const QString text = checkedText(report.filePath);
  // listed holds positions in the original series in the order they are shown. The panel's figures
  // are therefore looked up by i, but the preview's rows by place.
  const QList<qsizetype> listed = ChartSeries::listed(*card.chartPoints, 0, ChartSeries::kListed);
  for (qsizetype place = 0; place < listed.size(); ++place) {
    const int i = int(listed[place]);
    const QString shown = WrittenNumber::money(panel.points[i]) + QStringLiteral(" (") + panel.shareText(i) + u')';
    EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << '\n' << text.toStdString();
    // The preview must show the same string as the PDF, amount and share included.
    EXPECT_EQ(preview->legend[place].amountText, shown);
  }
}

// The block lists the largest points of the whole series, largest first, each amount written as
// the rest of the app writes it (21.455 is a tie of céntimos).
TEST_F(PdfExportTest, TheChartBlockRanksTheWholeSeries) {
  InsightCardModel card = tableCard(QStringLiteral("Ventas"), 0);
  card.tableRows.reset();
  // The largest point stands tenth and 21.455 eleventh, both past the first eight, so a list cut
  // before ranking would miss them. In between are eight points of 1.
  card.chartPoints = QList<double>{12450, 1, 1, 1, 1, 1, 1, 1, 1, 12550, 21.455};
  // Only the first point has a name, and it must keep it when it moves to second place; the others
  // are numbered by their position in the series, not by their rank.
  card.chartLabels = QStringList{QStringLiteral("Lun")};
  const ExportResult report = QCoro::waitFor(
      service().exportCardToPdf(QStringLiteral("Centro"), card, QStringLiteral("Bodega Sol"), std::nullopt, false));
  ASSERT_TRUE(report.success) << report.message.toStdString();
  const QString text = checkedText(report.filePath);
  const qsizetype first = text.indexOf(QString::fromUtf8("#1 Ítem 10"));
  const qsizetype second = text.indexOf(QStringLiteral("#2 Lun"));
  const qsizetype third = text.indexOf(QString::fromUtf8("#3 Ítem 11"));
  // indexOf gives -1 for a missing text, and the chain of comparisons then fails, so presence and
  // order are checked together.
  EXPECT_TRUE(first >= 0 && first < second && second < third) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("S/ 12,550.00 ("))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("S/ 21.46 ("))) << text.toStdString();
}

// Forty categories read from a table: the seven largest and "Otros" for the other 33, which together
// outweigh any of them. "Otros" takes no place and comes last in the preview and the report, and
// the shares each lists add up to exactly 100 % (one by one they would round to 99.9 %).
TEST_F(PdfExportTest, AGroupedChartListsItsRestLastWithSharesOfAHundred) {
  Json rows = Json::array();
  // Amounts run from 1,011.07 for Cat 1 to 1,442.80 for Cat 40 and are rounded to céntimos before
  // they are sent. The 33 smallest add up to 39,210.27 of 49,077.40, about 79.9 %. Rounded alone,
  // the seven largest give four times 2.9 and three times 2.8, which with 79.9 makes 99.9.
  for (int k = 1; k <= 40; ++k) rows.push_back({{"cat", "Cat " + std::to_string(k)}, {"monto", std::round((1000 + 11.07 * k) * 100) / 100}});
  const Json cards = Json::array({{{"type", "table"},
                                   {"title", "Ventas por categoría"},
                                   {"columns", Json::array({{{"key", "cat"}, {"label", "Categoría"}}, {{"key", "monto"}, {"label", "Monto"}}})},
                                   {"rows", rows}}});
  const QList<InsightCardModel> read = IxaAgentReply::readBackendCards(cards, AiDecisionMetadata{QStringLiteral("ventas")}, ReplyScrub{});
  ASSERT_EQ(read.size(), 1);
  const InsightCardModel& card = read[0];
  const QStringList listed{"Cat 40", "Cat 39", "Cat 38", "Cat 37", "Cat 36", "Cat 35", "Cat 34", "Otros"};
  // Asks for a decimal, so the "(100%)" printed beside the chart's total is not added to the
  // shares.
  static const QRegularExpression shareAtEnd(QStringLiteral("\\((-?[0-9]+\\.[0-9])%\\)"));
  // Adds in whole tenths, which keeps the comparison exact: 1000 stands for 100.0 %, and a missing
  // tenth shows as 999.
  const auto tenthsIn = [](const QString& text) {
    qint64 tenths = 0;
    for (QRegularExpressionMatchIterator it = shareAtEnd.globalMatch(text); it.hasNext();) {
      tenths += qRound64(it.next().captured(1).toDouble() * 10);
    }
    return tenths;
  };

  const std::optional<ReportPreviewModel::Chart> preview = ReportPreviewModel::chartOf(card);
  ASSERT_TRUE(preview);
  QStringList names;
  QString amounts;
  for (const ReportPreviewModel::LegendRow& row : preview->legend) {
    names << row.name;
    amounts += row.amountText + u' ';
  }
  EXPECT_EQ(names, listed);
  EXPECT_EQ(tenthsIn(amounts), 1000) << amounts.toStdString();

  const ExportResult report = QCoro::waitFor(
      service().exportCardToPdf(QStringLiteral("Centro"), card, QStringLiteral("Bodega Sol"), std::nullopt, false));
  ASSERT_TRUE(report.success) << report.message.toStdString();
  const QString text = checkedText(report.filePath);
  // Each search starts where the last one matched, so the names must appear in ranked order and
  // not merely somewhere in the text.
  qsizetype at = 0;
  for (int place = 1; place < listed.size(); ++place) {
    at = text.indexOf(u'#' + QString::number(place) + u' ' + listed[place - 1] + u' ', at);
    EXPECT_GE(at, 0) << place << text.toStdString();
  }
  // Looks for the rest after the seventh name, and the next check makes sure no "#" and number
  // stand before it.
  EXPECT_GT(text.indexOf(QStringLiteral("Otros"), at), at) << text.toStdString();
  EXPECT_FALSE(QRegularExpression(QStringLiteral("#[0-9]+ Otros")).match(text).hasMatch()) << text.toStdString();
  EXPECT_EQ(tenthsIn(text), 1000) << text.toStdString();
}

// Eight columns: every number prints whole on one line, its column made room for it, and the
// titles print at their size.
TEST_F(PdfExportTest, WideTablesKeepEveryNumberWhole) {
  InsightCardModel card = tableCard(QStringLiteral("Ventas"), 0);
  card.subtitle.reset();
  // The eight titles compete for the width with long names and long numbers. Text columns can
  // wrap, but a number cut in two would read as another number.
  card.tableColumns = QStringList{QStringLiteral("Producto"), QStringLiteral("Cliente"), QStringLiteral("Comprobante"),
                                  QStringLiteral("Método"), QStringLiteral("Fecha"), QStringLiteral("Cantidad"),
                                  QStringLiteral("Precio"), QStringLiteral("Total")};
  // The second row lacks several keys, so the widths also have to work with empty cells.
  card.tableRows = QList<Json>{
      Json{{"Producto", "Cemento Sol tipo I bolsa de 42.5 kg"}, {"Cliente", "Distribuidora Los Andes del Sur"},
           {"Comprobante", "F001-00012345"}, {"Método", "Transferencia"}, {"Fecha", "2025-03-07 09:15"},
           {"Cantidad", "1000000"}, {"Precio", "S/ 1,234.56"}, {"Total", "S/ 1,234,567.89"}},
      Json{{"Producto", "Arena"}, {"Cliente", "Ana"}, {"Cantidad", "2"}, {"Total", "S/ 10.00"}}};
  const ExportResult report = QCoro::waitFor(
      service().exportCardToPdf(QStringLiteral("Sede Principal"), card, QStringLiteral("Bodega Sol"), std::nullopt, false));
  ASSERT_TRUE(report.success) << report.message.toStdString();
  // The subtitle names the branch once.
  EXPECT_TRUE(checkedText(report.filePath).contains(QStringLiteral("Bodega Sol - Sede Principal")));
  // pdftotext reports a number broken over two lines as two words, so finding it whole in this
  // list proves that it was not split. The currency sign is a word of its own, which is why the
  // amounts below stand without it.
  QStringList words;
  for (const QList<PlacedWord>& page : placedWords(report.filePath)) {
    for (const PlacedWord& word : page) words << word.text;
  }
  // Two of these are column titles, printed in capitals; they must not be broken either.
  for (const char* whole : {"1000000", "1,234,567.89", "1,234.56", "F001-00012345", "CANTIDAD", "COMPROBANTE"}) {
    EXPECT_TRUE(words.contains(QString::fromLatin1(whole))) << whole << "\n" << words.join(u' ').toStdString();
  }
}

// A ticket has a fixed width and one page, so its height has to follow its contents; forty items
// must neither be cut off nor start a second page.
TEST_F(PdfExportTest, TicketGrowsToHoldFortyItems) {
  const ExportResult result = QCoro::waitFor(service().exportVoucherPdf(QStringLiteral("Centro"), voucherCard(40),
                                                                        QStringLiteral("Bodega Sol"), QStringLiteral("ticket80"), false));
  ASSERT_TRUE(result.success) << result.message.toStdString();
  const QString text = checkedText(result.filePath);
  for (int i = 1; i <= 40; ++i) EXPECT_TRUE(text.contains(QStringLiteral("1 x Ítem número %1").arg(i))) << i;
  EXPECT_TRUE(text.contains(QStringLiteral("Representacion impresa de la BOLETA DE VENTA ELECTRÓNICA")));
  const QString pages = info(result.filePath);
  EXPECT_TRUE(pages.contains(QStringLiteral("Pages:           1")));
  const qsizetype at = pages.indexOf(QStringLiteral("Page size:"));
  // Skips the ten characters of "Page size:", after which "226 x 900 pts" would split into width,
  // "x", height and unit. That is why the height is at index 2.
  const QStringList size = pages.mid(at + 10).trimmed().split(u' ');
  EXPECT_EQ(size[0], QStringLiteral("226"));
  EXPECT_GT(size[2].toInt(), 650);
}

// Forty-five items are more than one A4 page holds, so the table has to break and start again
// below a repeated heading.
TEST_F(PdfExportTest, A4ContinuesItemsWithTheHeaderRepeated) {
  const ExportResult result = QCoro::waitFor(service().exportVoucherPdf(QStringLiteral("Centro"), voucherCard(45),
                                                                        QStringLiteral("Bodega Sol"), QStringLiteral("a4"), false));
  ASSERT_TRUE(result.success) << result.message.toStdString();
  const QString text = checkedText(result.filePath);
  EXPECT_TRUE(info(result.filePath).contains(QStringLiteral("Pages:           2")));
  // pdftotext ends each page with a form feed, so the last piece holds no page and the list can be
  // longer than the page count. Index 1 is the second page.
  const QStringList pages = text.split(u'\f');
  ASSERT_GE(pages.size(), 2);
  EXPECT_TRUE(pages[1].contains(QStringLiteral("DESCRIPCION")));
  for (int i = 1; i <= 45; ++i) EXPECT_TRUE(text.contains(QStringLiteral("Ítem número %1").arg(i))) << i;
  // The totals belong after the last item, hence on the second page.
  EXPECT_TRUE(pages[1].contains(QStringLiteral("TOTAL:")));
  // A continuation page says whose it is and where it stands; the first page says where it stands too.
  EXPECT_TRUE(pages[1].contains(QString::fromUtf8("BOLETA DE VENTA ELECTRÓNICA N° B001-00000123")));
  EXPECT_TRUE(pages[1].contains(QString::fromUtf8("Página 2 de 2")));
  EXPECT_TRUE(pages[0].contains(QString::fromUtf8("Página 1 de 2")));
  // The first page has the full header, so the line that joins document and page number must not
  // appear there.
  EXPECT_FALSE(pages[0].contains(QString::fromUtf8("N° B001-00000123 Página")));
}

// Page numbers appear only once there is a second page, so the word must be absent from the whole
// text.
TEST_F(PdfExportTest, AOnePageDocumentNamesNoPage) {
  const ExportResult result = QCoro::waitFor(service().exportVoucherPdf(QStringLiteral("Centro"), voucherCard(3),
                                                                        QStringLiteral("Bodega Sol"), QStringLiteral("a4"), false));
  ASSERT_TRUE(result.success) << result.message.toStdString();
  EXPECT_FALSE(checkedText(result.filePath).contains(QString::fromUtf8("Página")));
}

// Long document titles wrap or shrink inside their boxes, in the header and in the closing line.
TEST_F(PdfExportTest, LongTitlesStayInsideThePage) {
  const Json title{{"doc_type_title", "Nota de crédito electrónica por devolución de mercadería"}};
  // The bounds are the page widths less their margins: 595 less 36 on each side for A4, and 226
  // less 10 on each side for the ticket.
  for (const auto& [format, left, right] : {std::tuple{"a4", 36.0, 559.0}, std::tuple{"ticket80", 10.0, 216.0}}) {
    const ExportResult result = QCoro::waitFor(service().exportVoucherPdf(
        QStringLiteral("Centro"), voucherCard(2, title), QStringLiteral("Bodega Sol"), QString::fromLatin1(format), false));
    ASSERT_TRUE(result.success) << result.message.toStdString();
    const QString text = checkedText(result.filePath);
    // The first word ends the long title, so finding it shows that the title was not cut; the
    // second opens the closing line, which repeats the document's title.
    for (const char* word : {"MERCADERÍA", "Representacion"}) EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << format;
    for (const auto& page : placedWords(result.filePath)) {
      for (const PlacedWord& placed : page) {
        // Half a point is allowed for the difference between pdftotext's measurements and the
        // layout's own.
        EXPECT_GE(placed.xMin, left - 0.5) << format << ' ' << placed.text.toStdString();
        EXPECT_LE(placed.xMax, right + 0.5) << format << ' ' << placed.text.toStdString();
      }
    }
  }
}

// The line that sends the customer to the public address is left out when there is none.
TEST_F(PdfExportTest, PublicAddressLineOnlyWithAnAddress) {
  for (const char* format : {"a4", "ticket80"}) {
    ExportResult result = QCoro::waitFor(service().exportVoucherPdf(QStringLiteral("Centro"), voucherCard(1),
                                                                    QStringLiteral("Bodega Sol"), QString::fromLatin1(format), false));
    ASSERT_TRUE(result.success) << result.message.toStdString();
    // voucherCard sets no tracking_url, so the whole line is missing, not just its address.
    EXPECT_FALSE(checkedText(result.filePath).contains(QStringLiteral("Consulta y descarga"))) << format;
    result = QCoro::waitFor(service().exportVoucherPdf(QStringLiteral("Centro"),
                                                       voucherCard(1, Json{{"tracking_url", "https://korvalis.pe/c/B001-123"}}),
                                                       QStringLiteral("Bodega Sol"), QString::fromLatin1(format), false));
    ASSERT_TRUE(result.success) << result.message.toStdString();
    const QString text = checkedText(result.filePath);
    EXPECT_TRUE(text.contains(QStringLiteral("korvalis.pe/c/B001-123"))) << format;
    // The address is checked on both layouts, but this exact lead-in only on A4.
    if (QLatin1String(format) == QLatin1String("a4")) {
      EXPECT_TRUE(text.contains(QStringLiteral("Consulta y descarga tu comprobante en:")));
    }
  }
}

// The total is JSON because the form it is sent in, number or text, is part of the case. The
// figure stands without "S/ ", and wordLines holds one entry for each printed line, so a wrapped
// amount needs several.
struct PrintedTotalCase {
  const char* name;
  Json total;
  const char* figure;
  std::vector<const char*> wordLines;
};

void PrintTo(const PrintedTotalCase& c, std::ostream* out) { *out << c.name; }

class PrintedTotalTest : public PdfExportTest, public ::testing::WithParamInterface<PrintedTotalCase> {};

// Both layouts state in words exactly the figure they print, in lines that stay on the page.
TEST_P(PrintedTotalTest, WordsMatchTheFigure) {
  for (const char* format : {"a4", "ticket80"}) {
    const ExportResult result =
        QCoro::waitFor(service().exportVoucherPdf(QStringLiteral("Centro"), voucherCard(1, Json{{"total", GetParam().total}}),
                                                  QStringLiteral("Bodega Sol"), QString::fromLatin1(format), false));
    ASSERT_TRUE(result.success) << result.message.toStdString();
    const QString text = checkedText(result.filePath);
    EXPECT_TRUE(text.contains(QStringLiteral("S/ ") + QString::fromLatin1(GetParam().figure))) << format;
    // The expected lines are broken where the A4 width breaks them, so on the ticket only the
    // figure is compared.
    if (QLatin1String(format) == QLatin1String("a4")) {
      for (const char* line : GetParam().wordLines) EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;
    }
  }
}

// The amount is rounded before it is put into words. 10.999 becomes 11.00 and reads as eleven with
// 00/100; taking the whole part first would give ten with 100/100. The last case is long enough to
// need a second line, and its figure is printed without grouping.
INSTANTIATE_TEST_SUITE_P(
    Totals, PrintedTotalTest,
    ::testing::Values(// 2.675 lies just below its tie as a double; as written it is the tie, and goes up.
                      PrintedTotalCase{"HalfCentTie", 2.675, "2.68", {"SON: DOS CON 68/100 SOLES"}},
                      PrintedTotalCase{"HalfCentText", "10.9950", "11.00", {"SON: ONCE CON 00/100 SOLES"}},
                      PrintedTotalCase{"CarriesIntoSoles", 10.999, "11.00", {"SON: ONCE CON 00/100 SOLES"}},
                      PrintedTotalCase{"Negative", -5, "-5.00", {"SON: MENOS CINCO CON 00/100 SOLES"}},
                      PrintedTotalCase{"LongWordsWrap",
                                       777777777.77,
                                       "777777777.77",
                                       {"SON: SETECIENTOS SETENTA Y SIETE MILLONES SETECIENTOS SETENTA Y SIETE",
                                        "MIL SETECIENTOS SETENTA Y SIETE CON 77/100 SOLES"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Two thousand million is more than can be put into words, and a voucher without its words is not
// issued: the export fails as a whole.
TEST_F(PdfExportTest, TotalsBeyondWordsFailWithoutAFile) {
  const ExportResult result = QCoro::waitFor(service().exportVoucherPdf(
      QStringLiteral("Centro"), voucherCard(1, Json{{"total", 2e9}}), QStringLiteral("Bodega Sol"), QStringLiteral("a4"), false));
  EXPECT_FALSE(result.success);
  EXPECT_TRUE(result.fileName.isEmpty());
  EXPECT_TRUE(result.message.startsWith(QStringLiteral("No se pudo generar el comprobante PDF: ")));
  // The failure has to come before anything is left in the folder, not even a partial file.
  EXPECT_TRUE(filesIn("Desktop").isEmpty());
  // The user's message and the log line start differently; the log line must be the last one
  // written.
  EXPECT_TRUE(logLines.last().startsWith(QStringLiteral("[ReportExportService] Error exportando comprobante PDF: ")));
}

TEST_F(PdfExportTest, InfographicIsSavedNeverOpenedAndShowsTheSeriesColours) {
  InsightCardModel card = tableCard(QStringLiteral("Métodos de pago"), 0);
  // The tiles stay on the card, which is what places the panels at y 288 in the checks below.
  card.tableRows.reset();
  const ExportResult result =
      QCoro::waitFor(service().exportCardToPngImage(QStringLiteral("Centro"), card, QStringLiteral("Bodega Sol")));
  ASSERT_TRUE(result.success) << result.message.toStdString();
  EXPECT_EQ(result.message, QStringLiteral("Imagen HD guardada: Grafico_Metodos_de_pago_20250307_091502.png"));
  EXPECT_TRUE(opener->files.isEmpty());
  // The format is named, so the file must really be a PNG and not merely carry its ending.
  const QImage image(result.filePath, "PNG");
  ASSERT_EQ(image.size(), QSize(1200, 920));
  // Efectivo's green and Yape's purple lead the stacked bar (tiles push the panels to y 288).
  EXPECT_EQ(image.pixelColor(600, 288 + 59).rgb(), QColor(0x10, 0xB9, 0x81).rgb());
  // The bar is 578 wide from x 556, and the first point takes 1250.5 / 2080.6 of it, about 347.
  // Sixty further on, at x 963, is well inside the second colour.
  EXPECT_EQ(image.pixelColor(556 + 347 + 60, 288 + 59).rgb(), QColor(0x93, 0x33, 0xEA).rgb());
  // The background is the dark gradient, never transparent.
  EXPECT_EQ(image.pixelColor(5, 5).alpha(), 255);
  // Lightness goes up to 255, so below 40 is close to black.
  EXPECT_LT(image.pixelColor(5, 5).lightness(), 40);
}

// A title of a quarter of a million letters and labels of emoji are drawn as far as their boxes
// reach: the picture is painted at once, not after measuring the text once per letter cut.
TEST(PngInfographic, ATitleOfAQuarterMillionLettersPaintsAtOnce) {
  InsightCardModel card = tableCard(QStringLiteral("a").repeated(250000), 0);
  // Each emoji takes two UTF-16 units, so these labels also test cutting where a character spans
  // more than one unit.
  card.items.first().label = QStringLiteral("😀").repeated(20000);
  card.chartLabels = QStringList{QStringLiteral("🧾").repeated(20000), QStringLiteral("b").repeated(250000)};
  // The painting thread owns its promise, so a hung one outlives the test harmlessly.
  auto painted = std::make_shared<std::promise<QImage>>();
  // The future is taken before the thread starts, while this thread is the only one using the
  // promise.
  std::future<QImage> picture = painted->get_future();
  std::thread([painted, card] {
    painted->set_value(PngInfographic::paint(QStringLiteral("Centro"), card, QStringLiteral("Bodega Sol"), QDateTime()));
  }).detach();
  // A future obtained from a promise does not wait in its destructor, so on a time-out the test
  // can fail and return while the painter is still running.
  ASSERT_EQ(picture.wait_for(std::chrono::milliseconds(kHangBoundMs)), std::future_status::ready);
  EXPECT_EQ(picture.get().size(), QSize(1200, 920));
}

// A refund among the points takes no room in the stacked bar: the others fill it and stop at its end.
TEST(PngInfographic, TheStackedBarOfAMixedSignSeriesStaysInItsPanel) {
  InsightCardModel card = tableCard(QStringLiteral("Caja"), 0);
  // Clearing the tiles moves the panels up, and the heights below count on that.
  card.items.clear();
  card.tableRows.reset();
  // The positive points add up to 400, so 300 takes three quarters of the 578 and 100 the rest,
  // ending at x 1134. Divided by the net sum of 200, the first alone would be 867 wide and run out
  // of the panel.
  card.chartPoints = QList<double>{300, -200, 100};
  const QImage image = PngInfographic::paint(QStringLiteral("Centro"), card, QStringLiteral("Bodega Sol"), QDateTime());
  // Without tiles the panels start at y 162; the bar runs from x 556 for 578 points.
  const QColor panel = image.pixelColor(1150, 162 + 47);
  // x 1150 is just past the bar's end. It is compared with a point twelve higher, above the bar,
  // so the panel's own colour need not be written here.
  EXPECT_EQ(image.pixelColor(1150, 162 + 59), panel);
  EXPECT_EQ(image.pixelColor(1180, 162 + 59), image.pixelColor(1180, 162 + 47));
  EXPECT_EQ(image.pixelColor(600, 162 + 59).rgb(), QColor(0x10, 0xB9, 0x81).rgb());
}

// Every slice of a grouped chart, the rest included, has its key in the donut's legend.
TEST(PngInfographic, TheLegendKeysEverySliceOfAGroupedChart) {
  InsightCardModel card = tableCard(QStringLiteral("Caja"), 0);
  card.items.clear();
  card.tableRows.reset();
  // Eight slices fill the legend to its last row; the final one is the rest.
  card.chartPoints = QList<double>{800, 700, 600, 500, 400, 300, 200, 100};
  card.chartLabels = QStringList{"A", "B", "C", "D", "E", "F", "G", "Otros"};
  card.chartRest = 12;
  const QImage image = PngInfographic::paint(QStringLiteral("Centro"), card, QStringLiteral("Bodega Sol"), QDateTime());
  // Without tiles the panels start at y 162; each key's dot sits 16 and 18 points into its box.
  for (int place = 0; place < 8; ++place) {
    // Keys stand in two columns 215 apart and rows 42 apart. Place 5 is in the right column of the
    // third row: x is 60 + 215 + 16 = 291 and y is 162 + 316 + 84 + 18 = 580.
    const QPoint dot(60 + (place % 2) * 215 + 16, 162 + 316 + (place / 2) * 42 + 18);
    // The colour depends on the label as well as the place, so both are passed just as they stand
    // on the card.
    const QRgb colour = ChartColors::resolveVibrantChartColor(card.chartLabels->at(place), place);
    EXPECT_EQ(image.pixelColor(dot).rgb(), QColor::fromRgba(colour).rgb()) << place;
  }
}

// A null image yields no bytes at all, so an empty result marks a picture that could not be
// encoded.
TEST(PngInfographic, NothingEncodedIsEmpty) { EXPECT_TRUE(PngInfographic::encode(QImage()).isEmpty()); }

}  // namespace
