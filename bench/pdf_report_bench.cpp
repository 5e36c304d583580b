// A 200-row table card as an A4 report with our writer, beside libharu drawing the same texts,
// rectangles and rules (uncompressed, like ours) into memory. Sizes are reported as counters.
#include "services/export/pdf_report.h"
#include "services/export/pdf_text.h"

#include <benchmark/benchmark.h>
#include <hpdf.h>

namespace {

// Both cases draw the same card, so this count sets the work in each. The libharu case fits 32
// rows on a page and so needs seven pages, with 8 rows on the last.
constexpr int kRows = 200;

const InsightCardModel& card() {
  // Built on the first call and shared from then on by reference, so both cases read the same
  // rows.
  static const InsightCardModel c = [] {
    InsightCardModel card;
    card.id = QStringLiteral("bench");
    card.title = QStringLiteral("Ventas del mes");
    card.tableColumns = QStringList{QStringLiteral("Fecha"), QStringLiteral("Cliente"), QStringLiteral("Producto"),
                                    QStringLiteral("Cant."), QStringLiteral("Total")};
    QList<Json> rows;
    for (int i = 0; i < kRows; ++i) {
      // Each value is a string, even the quantity, because the libharu case reads cells with
      // get<std::string>(), which throws on another JSON type. The keys must match the column
      // titles, which serve there as lookup keys. The day cycles through 1 to 28: row 27 gives 28
      // and row 28 gives 1 again.
      rows << Json{{"Fecha", "2025-03-" + std::to_string(1 + i % 28)},
                   {"Cliente", i % 3 ? "Cliente varios" : "Ana Ríos"},
                   {"Producto", "Producto " + std::to_string(i % 40)},
                   {"Cant.", std::to_string(1 + i % 9)},
                   {"Total", "S/ " + std::to_string(10 + i) + ".50"}};
    }
    card.tableRows = rows;
    return card;
  }();
  return c;
}

void ours(benchmark::State& state) {
  // A fixed time keeps the report's input the same on every iteration and every run.
  const QDateTime now(QDate(2025, 3, 7), QTime(9, 15));
  qsizetype size = 0;
  for (auto _ : state) {
    const QByteArray pdf = PdfReport::build(QStringLiteral("Centro"), card(), QStringLiteral("Bodega Sol"), std::nullopt, now);
    size = pdf.size();
    benchmark::DoNotOptimize(pdf.data());
  }
  state.counters["bytes"] = double(size);
}
BENCHMARK(ours)->Unit(benchmark::kMicrosecond);

// Returning from the handler lets the drawing calls go on after a libharu error.
void onError(HPDF_STATUS, HPDF_STATUS, void*) {}

// The same table: a band, borders and separators per row (rows banded in two shades), one text per
// cell (the money column bold and green), headers with their separators on each page.
void libharu(benchmark::State& state) {
  // Worked out before the timed loop, so the column layout is not part of libharu's time.
  const QList<double> widths = PdfText::columnWidths(*card().tableColumns);
  const QStringList columns = *card().tableColumns;
  qsizetype size = 0;
  for (auto _ : state) {
    HPDF_Doc pdf = HPDF_New(onError, nullptr);
    HPDF_SetCompressionMode(pdf, HPDF_COMP_NONE);
    HPDF_Font regular = HPDF_GetFont(pdf, "Helvetica", "WinAnsiEncoding");
    HPDF_Font bold = HPDF_GetFont(pdf, "Helvetica-Bold", "WinAnsiEncoding");
    HPDF_Page page = nullptr;
    double y = 0;
    // Captures by reference: each call replaces `page` and leaves `y` at the bottom of the header,
    // 700 - 22 = 678, where the first row starts.
    const auto newPage = [&] {
      page = HPDF_AddPage(pdf);
      HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
      HPDF_Page_SetRGBFill(page, 0.06f, 0.09f, 0.16f);
      // PDF coordinates grow upwards from the bottom left, so this band spans 746 to 842, the top
      // of an A4 page.
      HPDF_Page_Rectangle(page, 0, 746, 595, 96);
      HPDF_Page_Fill(page);
      y = 700;
      HPDF_Page_Rectangle(page, 36, float(y - 22), 523, 22);
      HPDF_Page_Fill(page);
      double x = 36;
      HPDF_Page_SetRGBStroke(page, 0.22f, 0.28f, 0.38f);
      HPDF_Page_SetLineWidth(page, 0.5f);
      for (qsizetype j = 0; j < columns.size(); ++j) {
        if (j > 0) {
          HPDF_Page_MoveTo(page, float(x), float(y - 22));
          HPDF_Page_LineTo(page, float(x), float(y));
          HPDF_Page_Stroke(page);
        }
        HPDF_Page_BeginText(page);
        HPDF_Page_SetFontAndSize(page, bold, 8);
        HPDF_Page_SetRGBFill(page, 1, 1, 1);
        HPDF_Page_TextOut(page, float(x + 5), float(y - 14), columns[j].toUpper().toLatin1().constData());
        HPDF_Page_EndText(page);
        x += widths[j];
      }
      y -= 22;
    };
    // Needed before the first row, while `page` is still null.
    newPage();
    bool banded = false;
    for (const Json& row : *card().tableRows) {
      // A row is 19 high and must end at 58 or above. After 32 rows `y` is 678 - 608 = 70, and 70
      // - 19 = 51 starts a new page.
      if (y - 19 < 58) newPage();
      const double b = y - 19;
      if (banded) {
        HPDF_Page_SetRGBFill(page, 0.96f, 0.97f, 0.99f);
      } else {
        HPDF_Page_SetRGBFill(page, 1, 1, 1);
      }
      banded = !banded;
      HPDF_Page_Rectangle(page, 36, float(b), 523, 19);
      HPDF_Page_Fill(page);
      HPDF_Page_SetRGBStroke(page, 0.82f, 0.86f, 0.91f);
      HPDF_Page_SetLineWidth(page, 0.5f);
      // Filling used up the path, so the rectangle is laid down again for its border.
      HPDF_Page_Rectangle(page, 36, float(b), 523, 19);
      HPDF_Page_Stroke(page);
      double x = 36;
      for (qsizetype j = 0; j < columns.size(); ++j) {
        if (j > 0) {
          HPDF_Page_MoveTo(page, float(x), float(b));
          HPDF_Page_LineTo(page, float(x), float(y));
          HPDF_Page_Stroke(page);
        }
        const std::string text = row[columns[j].toStdString()].get<std::string>();
        HPDF_Page_BeginText(page);
        HPDF_Page_SetFontAndSize(page, j == 4 ? bold : regular, 8.2f);
        if (j == 4) {
          // Text takes the fill colour, which still holds the row's shade here.
          HPDF_Page_SetRGBFill(page, 0.06f, 0.38f, 0.22f);
        } else {
          HPDF_Page_SetRGBFill(page, 0.15f, 0.20f, 0.28f);
        }
        HPDF_Page_TextOut(page, float(x + 5), float(y - 11.5), PdfText::clean(QString::fromStdString(text)).toLatin1().constData());
        HPDF_Page_EndText(page);
        x += widths[j];
      }
      y = b;
    }
    HPDF_SaveToStream(pdf);
    // Read before HPDF_Free, which releases the document and its stream.
    size = qsizetype(HPDF_GetStreamSize(pdf));
    HPDF_Free(pdf);
  }
  state.counters["bytes"] = double(size);
}
BENCHMARK(libharu)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
