// The XLSX, PDF and sale-document writers fed any reply's cards: each writes a document without
// crashing, whatever the card text holds.
#include "core/json.h"
#include "fuzz_input.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/export/pdf_report.h"
#include "services/export/sale_document.h"
#include "services/export/sale_document_pdf.h"
#include "services/export/xlsx_workbook.h"

#include <QDateTime>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<Json> reply = fuzzCardsReply(data, size);
  if (!reply) return 0;
  // Not null here: fuzzCardsReply gives a reply only when it has found this list.
  const Json* cards = JsonValues::arrayAt(*reply, "cards");
  QList<InsightCardModel> models;
  try {
    // A JsonShapeError is an accepted answer to malformed cards and ends the input; any other
    // exception escapes and counts as a crash.
    models = IxaAgentService::instance()._parseBackendCards(*cards, AiDecisionMetadata{QStringLiteral("ventas")});
  } catch (const JsonShapeError&) {
    return 0;
  }
  // A fixed moment keeps the documents independent of the clock, so a failing input can be
  // replayed.
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(1765700000000);
  const QString shop = QStringLiteral("Centro");
  const QString company = QStringLiteral("Bodega Sol");
  for (const InsightCardModel& card : models) {
    XlsxWorkbook::build(shop, card, company, now);
    PdfReport::build(shop, card, company, JsonValues::text(*reply, {"reply"}), now);
    const SaleDocument document = SaleDocument::fromCard(shop, card, company, now, QStringLiteral("https://127.0.0.1"));
    // A card that yields no sale document reports it in error, and only documents without one go
    // on to be laid out, once per paper format.
    if (document.error.isEmpty())
      for (const char* format : {"a4", "ticket80"}) SaleDocumentPdf::build(document, QLatin1String(format));
  }
  return 0;
}
