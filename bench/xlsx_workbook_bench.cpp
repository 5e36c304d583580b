// Building the workbook of a 10,000 × 8 table card with our writer, beside libxlsxwriter writing
// the same cells into a file in RAM (/dev/shm). Sizes are reported as counters.
#include "sales_table_card.h"
#include "services/export/xlsx_workbook.h"

#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

namespace {

constexpr int kRows = 10000;
// The card is built on the first call and then shared, so its rows are made once for the whole
// process.
const InsightCardModel& bigCard() {
  static const InsightCardModel card = salesTableCard(kRows);
  return card;
}

void ours(benchmark::State& state) {
  // Fetched ahead of the loop so that making the card stays out of the timing.
  const InsightCardModel& card = bigCard();
  const QDateTime issued(QDate(2025, 3, 7), QTime(9, 15, 2));
  qsizetype size = 0;
  for (auto _ : state) {
    const QByteArray bytes = XlsxWorkbook::build(QStringLiteral("Centro"), card, QStringLiteral("Bodega Sol"), issued);
    size = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["bytes"] = double(size);
}
BENCHMARK(ours)->Unit(benchmark::kMillisecond);

// The same cells as our sheet: the title block, the header and the rows, amounts as numbers.
void libxlsxwriter(benchmark::State& state) {
  const char* path = QFileInfo::exists(QStringLiteral("/dev/shm")) ? "/dev/shm/ixa_bench.xlsx" : "/tmp/ixa_bench.xlsx";
  std::vector<Json> rows;
  // The source rows are also made before timing starts; the loop then covers only the library's
  // work and the text-to-number conversions.
  for (int i = 0; i < kRows; ++i) rows.push_back(salesTableRow(i));
  for (auto _ : state) {
    lxw_workbook* workbook = workbook_new(path);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Reporte Korvalis");
    lxw_format* amount = workbook_add_format(workbook);
    format_set_num_format(amount, "\"S/\" #,##0.00");
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    worksheet_write_string(sheet, 0, 0, "KORVALIS - REPORTE EJECUTIVO (v0.9.4)", bold);
    worksheet_write_string(sheet, 1, 0, "Empresa:", bold);
    worksheet_write_string(sheet, 1, 1, "Bodega Sol", bold);
    worksheet_write_string(sheet, 2, 0, "Reporte:", bold);
    worksheet_write_string(sheet, 2, 1, "Ventas del mes", bold);
    // Rows count from zero: index 3 stays blank, the header sits at 4 and record r lands at 5 + r.
    for (int c = 0; c < 8; ++c) worksheet_write_string(sheet, 4, c, kSalesTableColumns[c], bold);
    for (int r = 0; r < kRows; ++r) {
      const Json& row = rows[r];
      for (int c = 0; c < 8; ++c) {
        // Every cell has to be a JSON string, even the amounts, because get_ref throws on any
        // other type.
        const std::string& text = row[kSalesTableColumns[c]].get_ref<const std::string&>();
        if (c == 4) {
          worksheet_write_number(sheet, 5 + r, c, std::stod(text), amount);
        } else if (c == 5 || c == 6) {
          std::string clean;
          // Drops the three-character currency prefix and the thousands commas, which would stop
          // std::stod early: "S/ 1,234.50" becomes "1234.50" and is written as 1234.5.
          for (char ch : text.substr(3)) if (ch != ',') clean += ch;
          worksheet_write_number(sheet, 5 + r, c, std::stod(clean), amount);
        } else {
          worksheet_write_string(sheet, 5 + r, c, text.c_str(), nullptr);
        }
      }
    }
    // Closing assembles and writes the file and frees the workbook with its formats, so it belongs
    // inside the timed loop and each pass creates them anew.
    workbook_close(workbook);
  }
  // Each pass overwrites the same path, so this is the last file's size, and it must be read
  // before the removal below.
  state.counters["bytes"] = double(QFileInfo(QString::fromLatin1(path)).size());
  QFile::remove(QString::fromLatin1(path));
}
BENCHMARK(libxlsxwriter)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
