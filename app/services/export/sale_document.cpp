/*
 * Builds the sale document that gets printed from an answer card, filling every gap with a default
 * so that a sparse card still gives a complete page. Header fields are read first, from the card's
 * voucher map, then the total, then the item lines. Lines come from the first source that yields
 * at least one: the voucher's own items, the card's table rows, or a single line made of the title
 * and the total. Items that are not a list end the build early with an error in the result, so
 * callers must check it before using the lines.
 */
#include "services/export/sale_document.h"

#include "core/amount_value.h"
#include "core/json.h"
#include "core/written_number.h"

#include <cmath>

namespace {

// Present means the key exists and is not null; an empty text is present.
std::optional<QString> textAt(const Json& data, std::initializer_list<const char*> keys) {
  return JsonValues::optionalText(data, keys);
}

// The fallback stands in only for a missing or null key. A key holding "" gives "", so an empty
// customer_name stays blank and does not become "CLIENTE GENERAL".
QString field(const Json& data, std::initializer_list<const char*> keys, const QString& fallback) {
  return textAt(data, keys).value_or(fallback);
}

QString twoDigits(int value) { return QString::number(value).rightJustified(2, u'0'); }

QList<SaleDocumentItem> itemsFromList(const Json& list) {
  QList<SaleDocumentItem> items;
  int k = 0;
  for (const Json& entry : list) {
    // Skipped before the counter moves, so default item numbers have no gaps: in ["x", {...}] the
    // object is number 1.
    if (!entry.is_object()) continue;
    ++k;
    const Json* quantityValue = JsonValues::firstPresent(entry, {"quantity"});
    const Json* priceValue = JsonValues::firstPresent(entry, {"price"});
    // Both a missing quantity and one that cannot be read as a number count as 1; the price below
    // falls to 0 in the same two cases.
    const double quantity = (quantityValue ? AmountValue::of(*quantityValue) : 1.0).value_or(1.0);
    const double price = (priceValue ? AmountValue::of(*priceValue) : 0.0).value_or(0.0);
    // A stated subtotal wins over the product. Without one, quantity 3 at price 2.5 gives 7.5.
    const double subtotal = AmountValue::at(entry, {"subtotal"}, quantity * price);
    items << SaleDocumentItem{field(entry, {"item"}, QString::number(k)),
                              field(entry, {"name"}, QStringLiteral("Servicio / Producto")),
                              WrittenNumber::plain(quantity, WrittenNumber::Kind::Quantity),
                              field(entry, {"unit_code"}, QStringLiteral("NIU")),
                              WrittenNumber::plain(price, WrittenNumber::Kind::Price),
                              WrittenNumber::plain(subtotal, WrittenNumber::Kind::Amount)};
  }
  return items;
}

QList<SaleDocumentItem> itemsFromRows(const QList<Json>& rows, const QString& title, const QString& total) {
  QList<SaleDocumentItem> items;
  int k = 0;
  for (const Json& row : rows) {
    ++k;
    // Unlike the list reader, a row that is not an object is kept and numbered, as a line made
    // only of defaults.
    const Json data = row.is_object() ? row : Json::object();
    // Keys here are the table's column headings, some in two spellings, and must match them
    // exactly, accents and dots included. Cells are taken as text, without the number formatting
    // the list reader applies.
    items << SaleDocumentItem{field(data, {"ITEM"}, QString::number(k)),
                              field(data, {"DESCRIPCIÓN", "Producto / Servicio", "Concepto"}, title),
                              field(data, {"CANT.", "Cant."}, QStringLiteral("1")),
                              field(data, {"U.M"}, QStringLiteral("NIU")),
                              field(data, {"P.UNIT", "P. Unitario"}, total),
                              field(data, {"TOTAL", "Subtotal"}, total)};
  }
  return items;
}

}  // namespace

SaleDocument SaleDocument::fromCard(const QString& establishmentName, const InsightCardModel& card,
                                    const QString& companyName, const QDateTime& now, const QString& publicWebUrl) {
  // Missing or non-map voucher data becomes an empty object, so every read below takes its
  // fallback without a separate check.
  const Json data = card.voucherData && card.voucherData->is_object() ? *card.voucherData : Json::object();
  SaleDocument doc;
  doc.ruc = field(data, {"company_ruc"}, {}).trimmed();
  doc.companyName = field(data, {"company_name"}, companyName).trimmed();
  doc.tradeName = field(data, {"company_trade_name", "establishment_name"}, establishmentName).trimmed();
  doc.establishmentAddress = field(data, {"establishment_address"}, {}).trimmed();
  doc.ubigeo = field(data, {"establishment_ubigeo"}, {}).trimmed();
  doc.phone = field(data, {"establishment_phone"}, {}).trimmed();
  doc.email = field(data, {"establishment_email"}, {}).trimmed();
  doc.documentTitle = field(data, {"doc_type_title"}, QStringLiteral("NOTA DE VENTA")).toUpper();
  doc.documentNumber = field(data, {"document_number"}, card.title).toUpper();
  doc.customerName = field(data, {"customer_name"}, QStringLiteral("CLIENTE GENERAL")).toUpper();
  doc.customerDocLabel = field(data, {"customer_doc_label"}, QStringLiteral("DNI")).toUpper();
  doc.customerDoc = field(data, {"customer_doc"}, QStringLiteral("-"));
  doc.customerAddress = field(data, {"customer_address"}, {});
  const QDate date = now.date();
  const QTime time = now.time();
  // The fallback is the given moment as day/month/year, such as 05/03/2025. The time below always
  // ends in ":00", so 9:07:42 reads 09:07:00.
  doc.issueDate = field(data, {"date_issue"},
                        twoDigits(date.day()) + u'/' + twoDigits(date.month()) + u'/' + QString::number(date.year()));
  doc.issueTime = field(data, {"time_issue"}, twoDigits(time.hour()) + u':' + twoDigits(time.minute()) + QStringLiteral(":00"));
  doc.seller = field(data, {"seller_name"}, {}).toUpper();
  doc.observation = field(data, {"observation"}, {}).trimmed();
  doc.paymentCondition = field(data, {"payment_condition"}, QStringLiteral("CONTADO (CANCELADO)")).toUpper();
  doc.paymentMethod = field(data, {"payment_method"}, QStringLiteral("EFECTIVO")).toUpper();
  doc.trackingUrl = field(data, {"tracking_url"}, publicWebUrl);
  doc.total = AmountValue::at(data, {"total"}, 0);

  const Json* items = JsonValues::firstPresent(data, {"items"});
  if (items && !items->is_array()) {
    // The header fields and total are already filled at this point, but the item list is still
    // empty.
    doc.error = QStringLiteral("los ítems del comprobante no son una lista");
    return doc;
  }
  const QString totalText = WrittenNumber::plain(doc.total, WrittenNumber::Kind::Amount);
  if (items) doc.items = itemsFromList(*items);
  // Tests the lines built, not the key, so an empty list or one without a single object also falls
  // through to the table rows.
  if (doc.items.isEmpty() && card.tableRows && !card.tableRows->isEmpty()) {
    doc.items = itemsFromRows(*card.tableRows, card.title, totalText);
  }
  if (doc.items.isEmpty()) {
    // Last resort, which ensures a result without an error has at least one line: a total of 50
    // becomes one unit priced at 50.
    doc.items << SaleDocumentItem{QStringLiteral("1"), card.title, QStringLiteral("1"), QStringLiteral("NIU"), totalText, totalText};
  }
  return doc;
}
