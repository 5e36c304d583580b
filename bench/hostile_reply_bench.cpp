// What a hostile but legal reply (inside the 16 MB cap) costs the main screen, one case per kind:
// an object of 100,000 keys, a table of 40,000 rows, a reply text of 16 MB, words without a blank
// (in table cells, and in the reply text in the desktop and mobile layouts and the floating
// overlay), runs of colour emoji (in the reply text in each place, and in a table card's title,
// column and cells), right-to-left and combining text, an amount after eight million blanks, each asked as a question against the fake back end,
// and the PDF preview of a card of 2,000 figures. Measured as stall_bench_support.h says.
#include "main_screen_harness.h"
#include "stall_bench_support.h"
#include "widgets/export/report_download_preview_modal.h"

namespace {

using StallBench::Figures;
using StallBench::measured;

// The body is written before measuring and served from the back end's own thread: serving it is
// the server's work, not the window's.
// Where the reply is shown: the desktop layout, the mobile layout or the floating overlay.
enum class Shown { desktop, mobile, floating };

void askedOnce(benchmark::State& run, const Json& reply, Shown shown = Shown::desktop) {
  const FakeReply served = FakeReply::json(reply);
  measured<MainScreenHarness>(run, [&](MainScreenHarness& harness, Figures&) {
    harness.serveFromOwnThread();
    harness.showIn(shown == Shown::mobile, shown == Shown::floating);
    harness.ask(served, reply);
  });
}

void wideObject(benchmark::State& run) {
  Json detail = Json::object();
  for (int i = 0; i < run.range(0); ++i) detail["k" + std::to_string(i)] = i;
  askedOnce(run, {{"status", "ok"}, {"reply", "Aquí tienes el detalle."}, {"cards", Json::array()}, {"detail", detail}});
}

void tableOfRows(benchmark::State& run) { askedOnce(run, LargeReplies::tableReply(int(run.range(0)))); }

void longText(benchmark::State& run) { askedOnce(run, LargeReplies::textReply(int(run.range(0)))); }

std::string longWord(size_t units) { return std::string(units, 'x'); }

// `text` repeated up to `bytes`.
std::string repeated(const std::string& text, size_t bytes) {
  std::string out;
  while (out.size() < bytes) out += text;
  return out;
}

void wordsInCells(benchmark::State& run) {
  Json rows = Json::array();
  for (int i = 0; i < 20; ++i) rows.push_back({{"customer", longWord(size_t(run.range(0)))}, {"amount", "S/ " + longWord(size_t(run.range(0)))}});
  askedOnce(run, {{"status", "ok"},
                  {"reply", "Estos son los clientes."},
                  {"cards", Json::array({{{"type", "table"},
                                          {"title", "Clientes"},
                                          {"columns", Json::array({{{"key", "customer"}, {"label", "Cliente"}}, {{"key", "amount"}, {"label", "Monto"}}})},
                                          {"rows", std::move(rows)}}})}});
}

// The word in each place the reply is shown (argument 1: desktop, mobile, floating).
void wordText(benchmark::State& run) {
  askedOnce(run, {{"status", "ok"}, {"reply", "Detalle " + longWord(size_t(run.range(0)))}, {"cards", Json::array()}},
            Shown(run.range(1)));
}

// An amount whose figure follows a run of blanks as long as the reply allows.
void blanksAfterAmount(benchmark::State& run) {
  askedOnce(run, {{"status", "ok"}, {"reply", "Detalle de caja: S/" + std::string(size_t(run.range(0)), ' ') + "1,234.50"}, {"cards", Json::array()}},
            Shown(run.range(1)));
}

// Arabic words, and a base letter under a long run of combining accents, within the same bytes.
void rightToLeftText(benchmark::State& run) {
  askedOnce(run, {{"status", "ok"}, {"reply", "Detalle " + repeated("\u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645 ", size_t(run.range(0)))}, {"cards", Json::array()}});
}

// Runs of colour emoji, each costing hundreds of times a letter to shape and draw, in each place the
// reply is shown (argument 1 as for wordText).
void emojiText(benchmark::State& run) {
  askedOnce(run, {{"status", "ok"}, {"reply", "Detalle " + repeated("\U0001F600\U0001F680\U0001F34E\U0001F44D\U0001F3FD ", size_t(run.range(0)))}, {"cards", Json::array()}},
            Shown(run.range(1)));
}

// A table card whose title and cells are runs of emoji.
void emojiTable(benchmark::State& run) {
  const std::string emoji = repeated("\U0001F9FE", size_t(run.range(0)));
  Json rows = Json::array();
  for (int i = 0; i < 20; ++i) rows.push_back({{"customer", emoji}, {"amount", "S/ 10.00"}});
  askedOnce(run, {{"status", "ok"},
                  {"reply", "Estos son los clientes."},
                  {"cards", Json::array({{{"type", "table"},
                                          {"title", emoji},
                                          {"columns", Json::array({{{"key", "customer"}, {"label", emoji}}, {{"key", "amount"}, {"label", "Monto"}}})},
                                          {"rows", std::move(rows)}}})}});
}

// A wide table of numbers whose column titles are each a word of `range(0)` letters.
void longTitles(benchmark::State& run) {
  const int columnCount = 20;
  Json columns = Json::array();
  for (int c = 0; c < columnCount; ++c) columns.push_back({{"key", "c" + std::to_string(c)}, {"label", longWord(size_t(run.range(0)))}});
  Json rows = Json::array();
  for (int r = 0; r < run.range(1); ++r) {
    Json row = Json::object();
    row["c0"] = "fila " + std::to_string(r);
    for (int c = 1; c < columnCount; ++c) row["c" + std::to_string(c)] = c * r;
    rows.push_back(std::move(row));
  }
  askedOnce(run, {{"status", "ok"},
                  {"reply", "Estos son los datos."},
                  {"cards", Json::array({{{"type", "table"}, {"title", "Datos"}, {"columns", std::move(columns)}, {"rows", std::move(rows)}}})}});
}

void combiningText(benchmark::State& run) {
  askedOnce(run, {{"status", "ok"}, {"reply", "Detalle a" + repeated("\u0301\u0323", size_t(run.range(0)))}, {"cards", Json::array()}});
}

void previewOfFigures(benchmark::State& run) {
  InsightCardModel card;
  card.id = QStringLiteral("kpi_1");
  card.title = QStringLiteral("Ventas por sede");
  for (int i = 0; i < run.range(0); ++i) card.items.append(CardItem{QStringLiteral("Ventas sede %1").arg(i), QStringLiteral("S/ 100.00")});
  ExportResult result;
  result.success = true;
  result.fileName = QStringLiteral("Ventas.pdf");
  measured<MainScreenHarness>(run, [&](MainScreenHarness&, Figures&) {
    ReportDownloadPreviewModal preview(card, QStringLiteral("PDF"), std::nullopt, result);
    preview.show();
    preview.grab();
    QCoreApplication::processEvents();
  });
}

}  // namespace

BENCHMARK(wideObject)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(tableOfRows)->Arg(40000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(longText)->Arg(16000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(wordsInCells)->Arg(20000)->Arg(200000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(wordText)->Args({840000, 0})->Args({840000, 1})->Args({840000, 2})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(emojiText)->Args({400000, 0})->Args({400000, 1})->Args({400000, 2})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(emojiTable)->Arg(80000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(longTitles)->Args({200000, 20000})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(blanksAfterAmount)->Args({8000000, 0})->Args({8000000, 2})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(rightToLeftText)->Arg(4000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(combiningText)->Arg(4000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(previewOfFigures)->Arg(2000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return runOffscreen(argc, argv); }
