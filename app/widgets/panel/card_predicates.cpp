/*
 * Sorts a reply by looking for fixed Spanish phrases in its text and for voucher, status and
 * customer fields in its card. The phrase tests lower-case the text first, so the phrases they
 * look for must be written in lower case. isInteractiveActionFlow joins the three isAskingFor
 * tests, and isGeneralConversationalCard calls it to rule out operations before it looks at ids,
 * situations and data.
 */
#include "widgets/panel/card_predicates.h"

#include "core/column_classes.h"
#include "core/json_cells.h"
#include "core/text_match.h"
#include "widgets/panel/answer_text.h"

using TextMatch::containsAny;

namespace CardPredicates {

QString mapText(const std::optional<Json>& map, const char* key) {
  if (!map || !map->is_object()) return {};
  const auto it = map->find(key);
  if (it == map->end() || it->is_null()) return {};
  return JsonValues::textForm(*it);
}

QString customerStatus(const InsightCardModel& card) {
  if (!card.customerData || !card.customerData->is_object()) return {};
  const auto it = card.customerData->find("status");
  if (it == card.customerData->end() || !it->is_string()) return {};
  return JsonValues::toQString(*it);
}

// The isAskingFor questions read only the part of a reply the panel shows: a long reply costs no more.
bool isAskingForCashAmount(const QString& text) {
  const QString t = AnswerText::shownPart(text).toLower();
  // The accented phrase goes through fromUtf8 because QLatin1String would read the two bytes of
  // "é" as two characters and never match.
  return (t.contains(QString::fromUtf8("con qué monto inicial")) && t.contains(QLatin1String("caja"))) ||
         (t.contains(QLatin1String("monto inicial")) && t.contains(QLatin1String("abrir tu caja")));
}

bool isAskingForCustomerDniRuc(const QString& text) {
  const QString t = AnswerText::shownPart(text).toLower();
  if (t.contains(QLatin1String("registrar al cliente"))) return true;
  // A reply that only mentions DNI and RUC is not a request; one of these asking or not-found
  // phrases must be there too.
  return t.contains(QLatin1String("dni")) && t.contains(QLatin1String("ruc")) &&
         containsAny(t, {"8 dígitos", "11 dígitos", "bríndame", "indícame", "no se encuentra registrado",
                         "no encontré"});
}

bool isAskingForSaleItems(const QString& text, const InsightCardModel* card) {
  // The "builder" status decides before the text is read, so the answer is yes even for an empty
  // reply.
  if (card && customerStatus(*card) == QLatin1String("builder")) return true;
  const QString t = AnswerText::shownPart(text).toLower();
  const bool documentWord =
      containsAny(t, {"nota de venta", "cotización", "cotizacion", "proforma", "boleta", "factura", "comprobante"});
  // "producto o servicio" alone is too common to count; it needs a quantity, a price or a document
  // word beside it.
  if (t.contains(QLatin1String("producto o servicio")) &&
      (t.contains(QLatin1String("cantidad")) || t.contains(QLatin1String("precio")) || documentWord)) {
    return true;
  }
  if (documentWord && containsAny(t, {"nombre del cliente", "formulario interactivo", "campos en pantalla",
                                      "dictarme todo", "para emitir una", "para generar una", "para hacer una"})) {
    return true;
  }
  if (documentWord && t.contains(QString::fromUtf8("ya está registrado tu cliente"))) return true;
  return containsAny(t, {"indícame el producto o servicio", "indicame el producto o servicio"});
}

namespace {

// Counts only the ASCII digits 0 to 9, unlike QChar::isDigit, which also accepts the digits of
// other scripts.
bool hasDigit(const QString& text) {
  for (const QChar c : text) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return true;
  }
  return false;
}

}  // namespace

bool rowsHaveChartableNumbers(const QList<Json>& rows) {
  if (rows.size() < 2) return false;
  ColumnClasses amountColumn([](const QString& key) {
    return containsAny(key, {"monto", "total", "saldo", "deuda", "importe", "venta", "ingreso", "stock", "cant", "pago"});
  });
  // A row has an amount when a value reads "S/ …", or an amount column holds a digit.
  const auto hasAmount = [&](const Json& row) {
    if (!row.is_object()) return false;
    for (auto it = row.begin(); it != row.end(); ++it) {
      if (it->is_null()) continue;
      if (JsonCells::trimmedTextStartsWith(*it, "S/")) return true;
      if (amountColumn.of(it.key()) && JsonCells::textHasDigit(*it)) return true;
    }
    return false;
  };
  int counted = 0;
  for (const Json& row : rows) {
    // The counter moves only for rows with an amount, and the scan stops at the second. Cells "S/
    // 80", null and "S/ 15" in three rows count 1, 1, 2 and give true.
    if (hasAmount(row) && ++counted >= 2) return true;
  }
  return false;
}

bool isInteractiveActionFlow(const InsightCardModel& card, const ChatMessage* message) {
  // A voucher is tested first because its card may carry customerData too, and a receipt is not an
  // operation to fill in.
  if (card.voucherData) return false;
  if (card.customerData) return true;
  const QString text = message ? message->text : QString();
  return isAskingForCustomerDniRuc(text) || isAskingForSaleItems(text, &card) || isAskingForCashAmount(text);
}

bool isGeneralConversationalCard(const InsightCardModel* card, const ChatMessage* message) {
  if (!card) return message && !message->text.trimmed().isEmpty();
  if (card->voucherData || isInteractiveActionFlow(*card, message)) return false;
  QString situation;
  // The message's situation wins over the card's, but only when it is not empty.
  if (message && message->decisionMeta && !message->decisionMeta->situation.isEmpty()) {
    situation = message->decisionMeta->situation;
  } else if (card->decisionMeta) {
    situation = card->decisionMeta->situation;
  }
  situation = situation.toLower();
  const QString id = card->id.toLower();
  // These marks settle the matter before the data is looked at: a card with id "conv_12" is talk
  // even if it has table rows.
  if (id.startsWith(QLatin1String("conv_")) || id.contains(QLatin1String("identity")) ||
      situation == QLatin1String("identity") || situation == QLatin1String("greeting")) {
    return true;
  }
  if (card->chartPoints && !card->chartPoints->isEmpty()) return false;
  if (card->tableRows && !card->tableRows->isEmpty()) return false;
  for (const CardItem& item : card->items) {
    // One figure is enough to make it a data card: an item value of "3 días" returns false here.
    if (item.value.contains(QLatin1String("S/")) || hasDigit(item.value)) return false;
  }
  return true;
}

}  // namespace CardPredicates
