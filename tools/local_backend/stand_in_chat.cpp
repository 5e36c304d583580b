/*
 * Builds the sample assistant's replies in Spanish from the sample business data. The reply
 * function picks a data set by establishment and a topic by words in the question, then calls one
 * of four builders. Each builder turns its data into rows, writes a text with the main figures and
 * passes both to answer, which wraps them in the common reply shape. No state is kept between
 * questions, so the same question over the same data gives the same reply.
 */
#include "stand_in_chat.h"

#include "core/number_text.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/context/sample_business_dataset.h"

namespace {

// For amounts inside sentences. Cards carry plain numbers instead, marked with the money format by
// moneyItem and column.
QString money(double amount) { return QStringLiteral("S/ ") + IxaAgentService::formatCurrency(amount); }

std::string utf8(const QString& text) { return text.toStdString(); }

Json moneyItem(const char* label, double value) { return {{"label", label}, {"value", value}, {"format", "money"}}; }

// The key must match a field name in the rows passed along with the columns, since that is what
// ties a heading to its values. Columns that hold no money carry no format entry at all.
Json column(const char* key, const char* label, bool isMoney = false) {
  Json entry = {{"key", key}, {"label", label}};
  if (isMoney) entry["format"] = "money";
  return entry;
}

// The reply with its three cards: figures, a table and a chart over the table's rows.
Json answer(const QString& text, const char* title, const QString& subtitle, Json items, Json columns, Json rows,
            const char* xKey, const char* chartKind) {
  // The rows serve both the table and the chart, so they are copied, while the items and columns
  // are used once and can be moved. xKey must name a field that the rows have.
  return {{"status", "ok"},
          {"reply", utf8(text)},
          {"cards", Json::array({
                        {{"type", "kpi"}, {"title", title}, {"subtitle", utf8(subtitle)}, {"items", std::move(items)}},
                        {{"type", "table"}, {"title", title}, {"columns", std::move(columns)}, {"rows", rows}},
                        {{"type", "chart"}, {"title", title}, {"kind", chartKind}, {"x", xKey}, {"points", rows}},
                    })}};
}

// Finds the words anywhere in the text, even inside longer ones, so "cliente" also covers
// "clientes". The words must be written in lower case, because the text arrives lowered.
bool mentions(const QString& lower, std::initializer_list<const char*> words) {
  for (const char* word : words)
    if (lower.contains(QString::fromUtf8(word))) return true;
  return false;
}

Json cashAnswer(const SampleBusinessSet& day, const QString& name) {
  Json rows = Json::array();
  // Money going out is shown as a negative amount: a movement of 35 that is not income becomes -35
  // in both the table and the chart.
  for (const CashMovement& movement : day.cashMovements)
    rows.push_back({{"time", utf8(movement.time)},
                    {"description", utf8(movement.description)},
                    {"method", utf8(movement.method)},
                    {"amount", movement.isIncome ? movement.amount : -movement.amount}});
  // All values go into a single arg call, which fills the markers in one pass. %2 and %3 can
  // therefore appear twice, and a percent sign in the establishment's name is not taken for a
  // marker.
  const QString text = QStringLiteral("Tu caja de %1 está abierta con un fondo inicial de **%2**. En efectivo del turno llevas **%3** "
                                      "y en el cajón deberías tener **%4**.\n\n• Fondo inicial: %2\n• Efectivo del turno: %3")
                           .arg(name, money(day.initialCashFund), money(day.cashSalesInTurn), money(day.totalExpectedCash()));
  return answer(text, "Arqueo de caja", name,
                Json::array({moneyItem("Fondo inicial", day.initialCashFund), moneyItem("Efectivo del turno", day.cashSalesInTurn),
                             moneyItem("Esperado en caja", day.totalExpectedCash())}),
                Json::array({column("time", "Hora"), column("description", "Detalle"), column("method", "Método"),
                             column("amount", "Monto", true)}),
                rows, "description", "bar");
}

// The debts do not depend on the establishment; its name appears just as the subtitle of the
// figures card.
Json debtsAnswer(const QString& name) {
  Json rows = Json::array();
  const QList<CustomerDebt>& debts = SampleBusinessDataset::customerDebts();
  for (const CustomerDebt& debt : debts)
    rows.push_back({{"customer", utf8(debt.customerName)},
                    {"documents", debt.documentCount},
                    {"days", debt.daysOverdue},
                    {"amount", debt.amount}});
  // Keeps the first of equal amounts, because the comparison is strict: with 300, 500 and 500 the
  // second entry wins. With no debts the pointer stays null, and the text gets an empty name and a
  // zero amount.
  const CustomerDebt* top = nullptr;
  for (const CustomerDebt& debt : debts)
    if (!top || debt.amount > top->amount) top = &debt;
  const QString text = QStringLiteral("Te deben en total **%1**. Quien más te debe es **%2** con **%3**.\n\n• Clientes con deuda: %4")
                           .arg(money(SampleBusinessDataset::totalReceivables()), top ? top->customerName : QString(),
                                top ? money(top->amount) : money(0), QString::number(debts.size()));
  return answer(text, "Cuentas por cobrar", name,
                Json::array({moneyItem("Por cobrar", SampleBusinessDataset::totalReceivables()),
                             {{"label", "Clientes"}, {"value", debts.size()}, {"format", "number"}}}),
                Json::array({column("customer", "Cliente"), column("documents", "Docs."), column("days", "Días"),
                             column("amount", "Deuda", true)}),
                rows, "customer", "bar");
}

Json stockAnswer(const QString& name) {
  Json rows = Json::array();
  const QList<CriticalStockItem>& items = SampleBusinessDataset::criticalStock();
  for (const CriticalStockItem& item : items) rows.push_back({{"product", utf8(item.productName)}, {"stock", item.stock}});
  const QString text = QStringLiteral("Tienes **%1 productos** con stock crítico en %2. Conviene reponerlos hoy.")
                           .arg(QString::number(items.size()), name);
  return answer(text, "Stock crítico", name,
                Json::array({{{"label", "Productos críticos"}, {"value", items.size()}, {"format", "number"}}}),
                Json::array({column("product", "Producto"), column("stock", "Stock")}), rows, "product", "bar");
}

Json salesAnswer(const SampleBusinessSet& day, const QString& name) {
  // These pairs become the table rows and the slices of the donut, in this order. The day's total
  // in the text and the figures card comes from its own field and is not summed from them.
  const QList<std::pair<const char*, double>> methods = {
      {"Efectivo", day.cashSalesInTurn}, {"Yape", day.totalYapeAmount}, {"Plin", day.totalPlinAmount},
      {"Tarjeta (POS)", day.cardPosCash}};
  Json rows = Json::array();
  for (const auto& [method, amount] : methods) rows.push_back({{"method", method}, {"amount", amount}});
  // In "%4%" the first part is the marker and the last sign is plain text, so a margin of 31.5
  // reads "31.5%".
  const QString text = QStringLiteral("Hoy en %1 llevas **%2** en **%3 tickets**. El margen bruto va en **%4%**.\n\n"
                                      "• Ventas de hoy: %2\n• Tickets: %3\n• Yape: %5")
                           .arg(name, money(day.todayTotalSales), QString::number(day.todayTicketsCount),
                                NumberText::fixed(day.grossMarginPercent, 1), money(day.totalYapeAmount));
  // The margin is sent as finished text in formatted_value, with its decimal and percent sign,
  // unlike the other two figures, which go as numbers with a format.
  return answer(text, "Cobros por método de pago", name,
                Json::array({moneyItem("Ventas de hoy", day.todayTotalSales),
                             {{"label", "Tickets"}, {"value", day.todayTicketsCount}, {"format", "number"}},
                             {{"label", "Margen bruto"}, {"formatted_value", utf8(NumberText::fixed(day.grossMarginPercent, 1) + "%")}}}),
                Json::array({column("method", "Método"), column("amount", "Monto", true)}), rows, "method", "donut");
}

}  // namespace

namespace StandInChat {

// The topics are tested in order and the first match decides. "¿Qué cliente compra más productos?"
// contains both "cliente" and "producto" and gets the debts answer, as that test comes earlier. A
// question that matches no topic, even an empty one, gets the day's sales.
Json reply(const QString& question, qint64 establishmentId, const QString& establishmentName) {
  // Any id other than 2 uses the principal data, including the 0 that agentChat falls back to. The
  // choice affects the cash and sales answers alone.
  const SampleBusinessSet& day = establishmentId == 2 ? SampleBusinessDataset::secondary() : SampleBusinessDataset::principal();
  const QString name = establishmentName.isEmpty() ? QStringLiteral("tu sede") : establishmentName;
  const QString lower = question.toLower();
  if (mentions(lower, {"caja", "arqueo", "abrió", "abrio"})) return cashAnswer(day, name);
  if (mentions(lower, {"debe", "deuda", "cobrar", "cliente"})) return debtsAnswer(name);
  if (mentions(lower, {"stock", "inventario", "producto"})) return stockAnswer(name);
  return salesAnswer(day, name);
}

}  // namespace StandInChat
