/*
 * Turns the payload of a team message into a plain description of a card: tint, heading, rows,
 * buttons, strip and footer, with no widget made here. buildTeamPayloadCard picks the layout by
 * `card_type`, hands the larger ones to a helper that fills the same card, then adds the report
 * footer whatever the type. Taps are described as TeamCardAction values for the caller to carry
 * out. Fields are read through helpers that fall back to an empty object, an empty list, 0 or a
 * given text, so an incomplete payload still gives a card.
 */
#include "widgets/team/team_payload_card.h"

#include <algorithm>
#include <cmath>

#include "core/amount_value.h"
#include "core/number_text.h"
#include "core/written_number.h"
#include "services/team/team_catalogues.h"

namespace {

using Kind = TeamCardAction::Kind;
const QColor kGreen(0x10, 0xB9, 0x81);
const QColor kRed(0xEF, 0x44, 0x44);
const QColor kAmber(0xF5, 0x9E, 0x0B);
const QColor kViolet(0xA8, 0x55, 0xF7);
const QColor kSky(0x38, 0xBD, 0xF8);
const QColor kRose(0xFB, 0x71, 0x85);
const QColor kGold(0xFB, 0xBF, 0x24);

// Returns a reference into `object`, so the payload must outlive it. A missing object gives the
// one static empty object, which keeps the reference valid and lets callers read their defaults
// from it without a check.
const Json& mapAt(const Json& object, const char* key) {
  static const Json empty = Json::object();
  const Json* value = JsonValues::objectAt(object, key);
  return value ? *value : empty;
}

// A missing array gives an empty list, so callers can loop or cut it with mid() without a test.
QList<Json> mapsAt(const Json& object, const char* key) {
  const Json* list = JsonValues::arrayAt(object, key);
  return list ? TeamCatalogues::objectsOf(*list) : QList<Json>();
}

// Non-blank texts of a list, each turned into text.
QStringList textsAt(const Json& object, const char* key) {
  QStringList texts;
  if (const Json* list = JsonValues::arrayAt(object, key))
    for (const Json& entry : *list) {
      // Numbers and other entries are turned into text too; one that is blank after trimming
      // leaves no empty row or button.
      const QString text = JsonValues::textForm(entry).trimmed();
      if (!text.isEmpty()) texts << text;
    }
  return texts;
}

// A number, or the text a machine writes for one ("1,250.00", "21.455"); 0 for anything else.
double amount(const Json& object, std::initializer_list<const char*> keys) { return AmountValue::at(object, keys, 0.0); }

QString text(const Json& object, std::initializer_list<const char*> keys, const QString& fallback = {}) {
  return JsonValues::text(object, keys, fallback);
}

TeamCardAction send(const QString& text) { return {Kind::send, text, 0}; }

// Fills only the plain parts of a row. Its action, chip and bar keep their defaults until the
// caller sets them, and a colour left out stays an invalid QColor.
TeamCardRow makeRow(const QString& text, const QString& trailing = {}, const QColor& color = {}, bool struck = false) {
  TeamCardRow row;
  row.text = text;
  row.trailing = trailing;
  row.color = color;
  row.struck = struck;
  return row;
}

// Adds the links to the report's files. The title is set only when there is at least one link, and
// its prefix keeps it from being empty: buildTeamPayloadCard relies on this to tell whether a
// report has anything to show.
void addReportFooter(TeamPayloadCard& card, const Json& payload) {
  const Json* doc = JsonValues::objectAt(payload, "report_doc");
  if (!doc) return;
  const QString pdf = text(*doc, {"pdf_url"});
  const QString csv = text(*doc, {"csv_url"});
  if (pdf.isEmpty() && csv.isEmpty()) return;
  card.footerTitle = QStringLiteral("📄 ") + text(*doc, {"title"}, QStringLiteral("Reporte Ejecutivo PDF"));
  if (!pdf.isEmpty()) card.footerButtons.append({QStringLiteral("📄 PDF"), kGreen, {Kind::openUrl, pdf, 0}});
  if (!csv.isEmpty()) card.footerButtons.append({QStringLiteral("📊 CSV"), QColor(), {Kind::openUrl, csv, 0}});
}

// Draws an electronic voucher as issued, cancelled or still a preview. The card type
// "voucher_emitted" counts as issued even when the record lacks the flag, and issued wins over
// cancelled in the tint, the heading and the strip.
void voucherCard(TeamPayloadCard& card, const Json& payload, const QString& type) {
  const Json& v = mapAt(payload, "voucher");
  const bool emitted = JsonValues::isTrue(v, "emitted") || type == QLatin1String("voucher_emitted");
  const bool cancelled = JsonValues::isTrue(v, "cancelled");
  const bool actionable = JsonValues::isTrue(v, "is_preview") && !JsonValues::isTrue(v, "emitted") && !cancelled;
  const double total = amount(v, {"total"});
  // An amount the record carries is kept, even a 0, which is why presence is tested and not the
  // value. Otherwise it is worked out from a total that includes 18% tax: 118.00 gives 100.00
  // taxable, and the tax is the remaining 18.00. Taking the tax as the difference, not as a second
  // percentage, keeps the two parts adding up to the total.
  const double taxable = JsonValues::firstPresent(v, {"subtotal_gravado"}) ? amount(v, {"subtotal_gravado"})
                                                                            : WrittenNumber::asWritten(total / 1.18, WrittenNumber::Kind::Amount);
  const double tax = JsonValues::firstPresent(v, {"igv_amount"}) ? amount(v, {"igv_amount"}) : WrittenNumber::asWritten(total - taxable, WrittenNumber::Kind::Amount);
  const QString doc = text(v, {"customer_doc"});
  // Without a label of its own, a document of 11 characters is called RUC and any other length
  // DNI. An empty one gets a label as well, but the subheading leaves both out.
  const QString docLabel = text(v, {"customer_doc_label"}, doc.size() == 11 ? QStringLiteral("RUC") : QStringLiteral("DNI"));
  card.tint = emitted ? kGreen : cancelled ? kRed : kViolet;
  card.heading = emitted ? QStringLiteral("✔ EMITIDA EN SUNAT · ") +
                               text(v, {"emitted_number", "document_number"}, QStringLiteral("PREVENTA"))
                 : cancelled ? QStringLiteral("🚫 PREVENTA CANCELADA")
                             : QStringLiteral("🧾 ") +
                                   text(v, {"doc_type_title"}, QStringLiteral("VISTA PREVIA · FACTURA ELECTRÓNICA")) +
                                   QStringLiteral(" · 0 CR.");
  card.headingTrailing = NumberText::money(total);
  card.subheading = text(v, {"customer_name"}, QStringLiteral("CLIENTE"));
  if (!doc.isEmpty()) card.subheading += QStringLiteral(" (") + docLabel + QLatin1Char(' ') + doc + QLatin1Char(')');
  // A preview made offline was checked by no one: it carries no green check.
  if (!JsonValues::isTrue(v, "local_preview")) card.badge = QStringLiteral("SUNAT OK");
  // The card shows the first four items at most, while the total above still covers the whole
  // voucher.
  for (const Json& item : mapsAt(v, "items").mid(0, 4)) {
    const Json* qty = JsonValues::firstPresent(item, {"quantity", "qty"});
    // The quantity is shown as the record writes it, not as money, and an item without one counts
    // as 1.
    card.rows.append(makeRow((qty ? JsonValues::textForm(*qty) : QStringLiteral("1")) + QStringLiteral(" × ") +
                          text(item, {"name"}, QStringLiteral("Producto")),
                      NumberText::money(amount(item, {"subtotal", "price"}))));
  }
  card.rows.append(makeRow(QStringLiteral("Op. Gravada: ") + NumberText::money(taxable), QStringLiteral("IGV (18%): ") + NumberText::money(tax), QColor()));
  // Only a preview neither issued nor cancelled by its own flags offers the two buttons. The other
  // states get a closing strip, with the person's name when the record has it; a record that fits
  // none of them ends with neither.
  if (actionable) {
    card.buttons.append({QStringLiteral("✔ Confirmar y emitir (2 cr.)"), kGreen, {Kind::confirmVoucher, {}, 0}});
    card.buttons.append({QStringLiteral("Cancelar"), QColor(), {Kind::cancelVoucher, {}, 0}});
  } else if (emitted) {
    const QString by = text(v, {"confirmed_by"});
    card.strip = by.isEmpty() ? QStringLiteral("Comprobante electrónico emitido en SUNAT")
                              : QStringLiteral("Emitida en SUNAT · Confirmado por ") + by;
    card.stripColor = kGreen;
  } else if (cancelled) {
    const QString by = text(v, {"cancelled_by"});
    card.strip = by.isEmpty() ? QStringLiteral("Preventa cancelada · 0 créditos consumidos")
                              : QStringLiteral("Preventa cancelada por ") + by + QStringLiteral(" · 0 créditos consumidos");
    card.stripColor = kRed;
  }
}

// Shared by the sales ranking and the general briefing: the day's sales and the cash in the drawer
// first, then one row with a bar for each seller.
void salesCard(TeamPayloadCard& card, const Json& payload, const QColor& colour) {
  const Json& sales = mapAt(payload, "sales_today");
  card.tint = colour;
  // Made whole before it is written: QString::number would turn a double of 1234567 into
  // 1.23457e+06.
  card.rows.append(makeRow(QStringLiteral("VENTAS HOY (") + QString::number(qint64(amount(sales, {"sales_count"}))) +
                        QStringLiteral(" comp.)"),
                    NumberText::money(amount(sales, {"sales_total"}))));
  card.rows.append(makeRow(QStringLiteral("EFECTIVO EN CAJA"), NumberText::money(amount(payload, {"drawer_cash"})), kGreen));
  const QList<Json> sellers = mapsAt(payload, "seller_ranking");
  // This row is a title for the sellers below, so it is left out when there are none.
  if (!sellers.isEmpty()) card.rows.append(makeRow(QStringLiteral("AVANCE POR VENDEDOR HOY"), {}, QColor(0x94, 0xA3, 0xB8)));
  for (const Json& seller : sellers) {
    const double pct = JsonValues::firstPresent(seller, {"pct"}) ? amount(seller, {"pct"}) : 100.0;
    TeamCardRow row = makeRow(text(seller, {"name"}, QStringLiteral("Vendedor")), NumberText::money(amount(seller, {"total"})), colour);
    // The share becomes a bar length between 0.08 and 1: 45 gives 0.45, 3 is raised to 0.08 so
    // that a sliver stays visible, and 130 stops at 1. A seller without `pct` counts as 100 and
    // gets a full bar.
    row.bar = std::clamp(pct / 100.0, 0.08, 1.0);
    card.rows.append(row);
  }
}

// One row with the answer about one customer: unknown, up to date or owing. Only the owing case
// carries a chip, which sends the assistant an order to draft the collection message for that
// name.
void paymentCard(TeamPayloadCard& card, const Json& payload) {
  const Json& check = mapAt(payload, "payment_check");
  const QString name = text(check, {"customer_name", "customer_query"}, QStringLiteral("Cliente"));
  const Json* found = JsonValues::firstPresent(check, {"found"});
  // Only an explicit false means the customer was not found. A reply without `found`, or with
  // something other than a boolean there, is read as found.
  const bool isFound = !(found && found->is_boolean() && !found->get<bool>());
  const double pending = amount(check, {"total_pending", "total_debt"});
  TeamCardRow row;
  if (!isFound) {
    card.tint = kSky;
    row.text = name + QStringLiteral(" · Sin registros con ese nombre (indica RUC/DNI)");
  } else if (pending <= 0.01) {
    card.tint = kGreen;
    row.text = name + QStringLiteral(" · AL DÍA (S/ 0.00 pendiente)");
  } else {
    card.tint = kAmber;
    row.text = name + QStringLiteral(" · Saldo pendiente: ") + NumberText::money(pending);
    row.chip = QStringLiteral("✉️ Cobro");
    row.chipAction = send(QStringLiteral("@ixa redacta cobro para ") + name);
  }
  row.color = card.tint;
  card.rows.append(row);
}

// Lists up to five debtors, each with a chip that asks for a collection draft. It may leave the
// card without rows, a case buildTeamPayloadCard handles after the call.
void debtorsCard(TeamPayloadCard& card, const Json& payload) {
  card.tint = kAmber;
  for (const Json& debtor : mapsAt(mapAt(payload, "top_debtors"), "rows").mid(0, 5)) {
    const QString name = text(debtor, {"name", "customer"}, QStringLiteral("Cliente"));
    TeamCardRow row = makeRow(name + QStringLiteral(" · ") + NumberText::money(amount(debtor, {"debt", "amount"})));
    row.chip = QStringLiteral("✉️ Cobro");
    row.chipAction = send(QStringLiteral("@ixa redacta cobro para ") + name);
    card.rows.append(row);
  }
}

void draftCard(TeamPayloadCard& card, const Json& payload) {
  const Json& draft = mapAt(payload, "draft");
  card.tint = kGreen;
  card.heading = QStringLiteral("✉ BORRADOR COBRANZA · ") + text(draft, {"customer_name"}, QStringLiteral("Cliente"));
  // A debt that is missing, zero or unreadable leaves the heading without an amount instead of
  // showing 0.
  if (amount(draft, {"total_debt"}) > 0) card.headingTrailing = NumberText::money(amount(draft, {"total_debt"}));
  card.subheading = QStringLiteral("Asunto: ") + text(draft, {"subject"}, QStringLiteral("Recordatorio de pago"));
  const QString body = text(draft, {"body"});
  // WhatsApp marks bold with asterisks. They are taken out of the text shown and copied, while the
  // WhatsApp button below gets `body` with them still in.
  card.body = QString(body).remove(QLatin1Char('*'));
  const QString whatsapp = text(draft, {"whatsapp_url"});
  const QString mail = text(draft, {"mailto_url"});
  // A ready link from the payload is opened as it is; without one the action carries the text
  // itself. The mail button has no such substitute, so it appears only with its link.
  card.buttons.append({QStringLiteral("💬 Enviar WhatsApp"), kGreen,
                       whatsapp.isEmpty() ? TeamCardAction{Kind::whatsapp, body, 0} : TeamCardAction{Kind::openUrl, whatsapp, 0}});
  if (!mail.isEmpty()) card.buttons.append({QStringLiteral("✉️ Correo"), QColor(), {Kind::openUrl, mail, 0}});
  card.buttons.append({QStringLiteral("📋 Copiar texto"), QColor(), {Kind::copy, card.body, 0}});
}

void taskCard(TeamPayloadCard& card, const Json& payload, const QString& type, const QColor& colour) {
  card.tint = kGreen;
  // Only "task_card" reads the single `task`. If that is missing, or the card is a list, the first
  // five of `tasks` are shown.
  const Json* single = type == QLatin1String("task_card") ? JsonValues::objectAt(payload, "task") : nullptr;
  const QList<Json> tasks = single ? QList<Json>{*single} : mapsAt(payload, "tasks").mid(0, 5);
  for (const Json& task : tasks) {
    const qint64 id = TeamCatalogues::idOf(task);
    const bool done = text(task, {"status"}) == QLatin1String("done");
    TeamCardRow row = makeRow((done ? QStringLiteral("✔ ") : QStringLiteral("○ ")) + QLatin1Char('#') + QString::number(id) +
                        QLatin1Char(' ') + text(task, {"title"}, QStringLiteral("Tarea")) + QStringLiteral(" (") +
                        text(task, {"assignee_name"}, QStringLiteral("Equipo")) + QLatin1Char(')'),
                    {}, done ? kGreen : colour, done);
    // A tap switches the task to the other state: a done one goes back to "working", and one with
    // any other status becomes "done". Without a positive id there is no task to name in the
    // order, so the row takes no tap.
    if (id > 0) row.action = {Kind::setTaskStatus, done ? QStringLiteral("working") : QStringLiteral("done"), id};
    card.rows.append(row);
  }
  card.buttons.append({QStringLiteral("Ver Pendientes del Equipo →"), colour, {Kind::openBoard, QStringLiteral("tasks"), 0}});
}

}  // namespace

// The one entry point of this code. A payload that is not an object gives back the untouched
// default card. To add a type, give it a branch before the last `else`, which treats every unknown
// type as a possible report.
TeamPayloadCard buildTeamPayloadCard(const Json& payload, const QColor& cardColour) {
  TeamPayloadCard card;
  if (!payload.is_object()) return card;
  const QString type = text(payload, {"card_type"});
  card.type = type;
  if (type == QLatin1String("voucher_preview") || type == QLatin1String("voucher_emitted")) {
    voucherCard(card, payload, type);
  } else if (type == QLatin1String("validation_error")) {
    card.tint = kRed;
    card.tintedFill = true;
    card.heading = text(payload, {"title"}, QStringLiteral("Validación Fiscal SUNAT / Seguridad"));
    card.badge = QStringLiteral("0 CR. PROTEGIDO");
    for (const QString& error : textsAt(payload, "errors")) card.rows.append(makeRow(QStringLiteral("• ") + error, {}, kRed));
  } else if (type == QLatin1String("help_guide")) {
    card.tint = cardColour;
    card.tintedFill = true;
    card.heading = QStringLiteral("💡 ") + text(payload, {"title"}, QStringLiteral("Comandos verificados de @ixa"));
    // The same text is the button's label and what it sends, so a command in the payload must be
    // complete as written.
    for (const QString& command : textsAt(payload, "commands")) card.buttons.append({command, cardColour, send(command)});
  } else if (type == QLatin1String("sales_ranking") || type == QLatin1String("general_briefing")) {
    salesCard(card, payload, cardColour);
  } else if (type == QLatin1String("payment_check")) {
    paymentCard(card, payload);
  } else if (type == QLatin1String("top_debtors_8am")) {
    debtorsCard(card, payload);
    // With no debtors to list, the card lives on only as a report: the check at the end keeps it
    // if the footer has links and blanks its type if not.
    if (card.rows.isEmpty()) card.type = QStringLiteral("report");
  } else if (type == QLatin1String("draft_card")) {
    draftCard(card, payload);
  } else if (type == QLatin1String("question_card")) {
    card.tint = cardColour;
    card.tintedFill = true;
    card.heading = text(payload, {"question"}, QStringLiteral("Selecciona una opción:"));
    for (const Json& option : mapsAt(payload, "options")) {
      const QString cmd = text(option, {"cmd"});
      TeamCardRow row = makeRow(QStringLiteral("[") + text(option, {"key"}, QStringLiteral("A")) + QStringLiteral("] ") +
                          text(option, {"label"}),
                      QStringLiteral("›"));
      // An option without a command is still shown, but a tap on it has nothing to send.
      if (!cmd.isEmpty()) row.action = send(cmd);
      card.rows.append(row);
    }
  } else if (type == QLatin1String("task_card") || type == QLatin1String("task_list")) {
    taskCard(card, payload, type, cardColour);
  } else if (type == QLatin1String("memory_card")) {
    card.tint = kViolet;
    card.tintedFill = true;
    // One note under `memory` wins over the list in `memories`, of which the first four are shown.
    const Json* single = JsonValues::objectAt(payload, "memory");
    for (const Json& note : single ? QList<Json>{*single} : mapsAt(payload, "memories").mid(0, 4))
      card.rows.append(makeRow(QStringLiteral("📌 ") + text(note, {"memory_text"})));
    card.buttons.append({QStringLiteral("Ver Notas que IXA recuerda →"), kViolet, {Kind::openBoard, QStringLiteral("memory"), 0}});
  } else if (type == QLatin1String("purchase_expense")) {
    const Json& purchase = mapAt(payload, "purchase");
    card.tint = kRose;
    card.tintedFill = true;
    card.rows.append(makeRow(QStringLiteral("📦 ") + text(purchase, {"supplier_name"}, QStringLiteral("Proveedor")) +
                          QStringLiteral(" (") + text(purchase, {"voucher_number"}) + QLatin1Char(')'),
                      NumberText::money(amount(purchase, {"total"})), kRose));
  } else if (type == QLatin1String("cash_handover")) {
    card.tint = kGold;
    card.tintedFill = true;
    // The three lines are drawn whatever the payload holds; an amount it lacks is shown as zero.
    card.rows.append(makeRow(QStringLiteral("💵 Gaveta: ") + NumberText::money(amount(payload, {"drawer_cash"}))));
    card.rows.append(makeRow(QStringLiteral("📈 Ventas: ") + NumberText::money(amount(mapAt(payload, "sales_today"), {"sales_total"})), {}, kGreen));
    card.rows.append(makeRow(QStringLiteral("📉 Gastos: ") + NumberText::money(amount(payload, {"expenses_today"})), {}, kRose));
  } else if (type == QLatin1String("cash_opened") || type == QLatin1String("cash_closed")) {
    const Json& action = mapAt(payload, "cash_action");
    // `is_open` wins over the type: a "cash_closed" card whose action says the drawer is open is
    // drawn as open, with the opening amount.
    const bool open = type == QLatin1String("cash_opened") || JsonValues::isTrue(action, "is_open");
    const char* key = open ? "opening_amount" : "closing_amount";
    // The cash in the drawer stands in only when the action lacks the amount: a closing without
    // `closing_amount` and with 250 in `drawer_cash` shows 250, while an opening amount of 0 is
    // kept as 0.
    const double value = JsonValues::firstPresent(action, {key}) ? amount(action, {key}) : amount(payload, {"drawer_cash"});
    card.tint = open ? kGreen : kGold;
    card.rows.append(makeRow((open ? QStringLiteral("🔓 CAJA ABIERTA · Apertura: ") : QStringLiteral("🔒 CAJA CERRADA · Cierre: ")) +
                          NumberText::money(value),
                      {}, card.tint));
  } else {
    card.type = QStringLiteral("report");
  }
  // Must come before the next check, which reads the title set here. An unknown type with a PDF
  // link stays a "report" with one button; without any link its type becomes empty, which marks a
  // card with nothing to show.
  addReportFooter(card, payload);
  if (card.type == QLatin1String("report") && card.footerTitle.isEmpty()) card.type.clear();
  return card;
}
