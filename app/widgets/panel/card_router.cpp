/*
 * Chooses the view for a reply card and prepares what the data view shows. route tests the
 * voucher, the customer status and then the reply's wording, and viewKey turns a route into a text
 * key. For the data view, availability records whether chart, list and text have content, and
 * effectiveView replaces a chart or table tab that has none. rowTile sorts a row's cells into tile
 * fields by column name, then fills a missing title or amount from the row's ends.
 */
#include "widgets/panel/card_router.h"

#include "core/json_cells.h"
#include "core/machine_amount.h"
#include "core/number_text.h"
#include "core/reply_markup.h"
#include "core/text_match.h"
#include "core/written_number.h"
#include "widgets/panel/card_predicates.h"
#include "widgets/panel/chartable_rows_cache.h"

using CardPredicates::customerStatus;
using CardPredicates::mapText;
using TextMatch::containsAny;

namespace CardRouter {

// The order is the rule, as several tests can hold at once. A card with status "ok" whose reply
// says "registrar al cliente" goes to customerVerified, because the status is settled before those
// words are looked for.
Route route(const InsightCardModel& card, const ChatMessage* message) {
  const QString replyText = message ? message->text : QString();
  const QString status = customerStatus(card);
  if (card.voucherData) return Route::voucherReceipt;
  if (status == QLatin1String("preview")) return Route::salePreview;
  if (status == QLatin1String("ok")) return Route::customerVerified;
  if (status == QLatin1String("not_found") || CardPredicates::isAskingForCustomerDniRuc(replyText)) {
    return Route::customerRegistration;
  }
  // Passing the card lets its "builder" status lead here, unless the reply asks for a DNI or RUC,
  // which was tested above.
  if (CardPredicates::isAskingForSaleItems(replyText, &card)) return Route::saleItems;
  if (CardPredicates::isAskingForCashAmount(replyText)) return Route::cashOpen;
  // A card with customerData counts as an action flow and so is never conversational; with a
  // status not named above it falls through to dataCard.
  if (CardPredicates::isGeneralConversationalCard(&card, message)) return Route::conversational;
  return Route::dataCard;
}

QString viewKey(Route route, const InsightCardModel& card, const ChatMessage* message, bool modifyingPreview) {
  const QString messageId = message ? message->id : QString();
  switch (route) {
    // The operation views leave the message id out of their keys, so another message about the
    // same card keeps the same key.
    case Route::voucherReceipt: return QStringLiteral("voucher_card_") + card.id;
    case Route::salePreview:
      return QStringLiteral("sale_prev_card_") + card.id + QLatin1Char('_') +
             (modifyingPreview ? QStringLiteral("true") : QStringLiteral("false"));
    case Route::customerVerified: return QStringLiteral("cust_ok_card_") + card.id;
    case Route::customerRegistration: return QStringLiteral("cust_reg_card_") + card.id;
    case Route::saleItems: return QStringLiteral("sale_items_card_") + card.id;
    case Route::cashOpen: return QStringLiteral("cash_open_card_") + card.id;
    case Route::conversational: return QStringLiteral("conv_card_") + card.id + QLatin1Char('_') + messageId;
    case Route::dataCard: break;
  }
  return QStringLiteral("live_card_") + card.id + QLatin1Char('_') + messageId;
}

QString previewTitle(const InsightCardModel& card, std::optional<qint64> salePrevId, bool modifyingPreview) {
  // A number in the card wins over salePrevId, which only fills in when the card has none.
  const bool hasOwnNumber = card.customerData && card.customerData->is_object() &&
                           JsonValues::firstPresent(*card.customerData, {"sale_prev_id"});
  QString number = mapText(card.customerData, "sale_prev_id");
  if (!hasOwnNumber && salePrevId) number = QString::number(*salePrevId);
  // "152" becomes " #152"; an empty number or "0" adds nothing to the title.
  const QString suffix =
      number.isEmpty() || number == QLatin1String("0") ? QString() : QStringLiteral(" #") + number;
  if (modifyingPreview) return QStringLiteral("Modificar Preventa") + suffix;
  if (mapText(card.customerData, "doc_type").toLower() == QLatin1String("cotizacion")) {
    return QString::fromUtf8("Vista Previa de Cotización") + suffix;
  }
  return QString::fromUtf8("Vista Previa · Preventa") + suffix;
}

QString saleItemsTitle(const QString& docType) {
  if (docType == QString::fromUtf8("Cotización")) return QString::fromUtf8("Generar Cotización Interactiva");
  return QStringLiteral("Emitir ") + docType + QStringLiteral(" Interactiva");
}

Availability availability(const InsightCardModel& card, const ChatMessage* message, ChartableRowsCache& chartableRows) {
  Availability available;
  const QList<Json> rows = card.tableRows.value_or(QList<Json>{});
  const bool hasPoints = card.chartPoints && !card.chartPoints->isEmpty();
  // Existing chart points settle the question, so the rows are examined only when there are none.
  available.hasChart = hasPoints || chartableRows.chartable(rows);
  available.hasList = !rows.isEmpty();
  available.hasText = message && !message->text.trimmed().isEmpty();
  available.rowCount = int(rows.size());
  return available;
}

// Falls back to the other data view, then to "summary": "chart" without a chart but with rows
// gives "table". Other tab names come back unchanged.
QString effectiveView(const QString& viewTab, const Availability& available) {
  if (viewTab == QLatin1String("chart") && !available.hasChart) {
    return available.hasList ? QStringLiteral("table") : QStringLiteral("summary");
  }
  if (viewTab == QLatin1String("table") && !available.hasList) {
    return available.hasChart ? QStringLiteral("chart") : QStringLiteral("summary");
  }
  return viewTab;
}

bool showsViewSwitch(const Availability& available) {
  return int(available.hasChart) + int(available.hasList) + int(available.hasText) >= 2;
}

QString chartExcerpt(const ChatMessage& message) {
  if (message.spokenText && !message.spokenText->trimmed().isEmpty()) return ReplyMarkup::plain(*message.spokenText);
  // Section 0 to 0 is the text before the first line break, or the whole text when there is none.
  return ReplyMarkup::plain(message.text.section(QLatin1Char('\n'), 0, 0));
}

namespace {

QString cellText(const Json& value) { return value.is_null() ? QString() : JsonCells::textStart(value, kShownTileLength); }

// Text that already starts with "S/" is kept, a readable number is formatted as money, and
// anything else stays as it came.
QString moneyText(const QString& value) {
  if (value.startsWith(QLatin1String("S/"))) return value;
  if (const auto number = MachineAmount::read(value)) {
    return NumberText::money(*number);
  }
  return value;
}

void setOrAppend(QString& field, const QString& value) {
  field = field.isEmpty() ? value : field + QString::fromUtf8(" · ") + value;
}

}  // namespace

// The first matching group takes the cell, so the order of the groups matters: a column "tipo_doc"
// goes to meta through "doc" and never reaches the badge group through "tipo". A cell whose fields
// are already taken may be left out.
RowTile rowTile(const Json& row) {
  RowTile tile;
  if (!row.is_object()) return tile;
  for (auto it = row.begin(); it != row.end(); ++it) {
    // A column's name is matched by its start, as its cells are shown by theirs: a name of a
    // million letters costs what its start costs, on every row.
    const QString key = JsonCells::utf8Start(it.key(), kShownTileLength).toLower();
    const QString value = cellText(*it).trimmed();
    if (value.isEmpty()) continue;
    if (containsAny(key, {"monto", "total", "deuda", "saldo", "importe"}) || value.startsWith(QLatin1String("S/"))) {
      // Assigned without a check, so with both a "monto" and a "total" column the one visited last
      // stays.
      tile.amount = moneyText(value);
    } else if (containsAny(key, {"cliente", "razón", "razon", "nombre", "campo"}) ||
               (key.contains(QString::fromUtf8("método")) && tile.title.isEmpty())) {
      if (tile.title.isEmpty()) {
        tile.title = value;
      } else if (tile.detail.isEmpty()) {
        tile.detail = value;
      }
    } else if (containsAny(key, {"comprob", "doc", "fecha", "emisión", "emision"})) {
      setOrAppend(tile.meta, value);
    } else if (containsAny(key, {"producto", "servicio", "detalle", "concepto", "glosa", "obs"})) {
      if (tile.title.isEmpty()) {
        tile.title = value;
      } else {
        setOrAppend(tile.detail, value);
      }
    } else if (containsAny(key, {"estado", "método", "metodo", "canal", "condici", "tipo"})) {
      // A badge holds at most 24 characters; a longer value moves to the detail if that is still
      // free.
      if (value.size() <= 24) {
        tile.badge = value;
      } else if (tile.detail.isEmpty()) {
        tile.detail = value;
      }
    } else if (tile.meta.isEmpty()) {
      tile.meta = value;
    } else if (tile.detail.isEmpty()) {
      tile.detail = value;
    }
  }
  if (tile.title.isEmpty() && !row.empty()) tile.title = cellText(row.begin().value());
  // The last cell stands in for a missing amount unless it already serves as title or detail.
  // Cells a "Lima", b "7" put "7" in the detail, so no amount is set; a third cell c "9" finds no
  // free field in the loop and becomes the amount. The size check also keeps the step back from
  // end() valid.
  if (tile.amount.isEmpty() && row.size() >= 2) {
    const QString last = cellText((--row.end()).value());
    if (last != tile.title && last != tile.detail) tile.amount = last;
  }
  return tile;
}

}  // namespace CardRouter
