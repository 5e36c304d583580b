#include "core/amount_value.h"
#include "core/cell_numbers.h"
#include "core/column_classes.h"
#include "core/ecma_pattern.h"
#include "core/group_sums.h"
#include "core/machine_amount.h"
#include "core/number_text.h"
#include "core/random.h"
#include "core/text_bound.h"
#include "core/written_number.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/assistant/ixa_agent_service_reply.h"
#include "services/assistant/ixa_agent_service_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// A list member, read in place (a table may hold tens of thousands of rows); absent or null is an
// empty list, any other kind is a malformed card.
const Json& listAt(const Json& object, const char* key) {
  static const Json empty = Json::array();
  const Json* value = JsonValues::firstPresent(object, {key});
  if (!value) return empty;
  if (!value->is_array()) throw JsonShapeError(std::string(key) + " is not a list");
  return *value;
}

using IxaAgentText::containsAny;
using IxaAgentText::looseNumber;

double looseNumber(const QString& text) { return looseNumber(JsonValues::fromQString(text)); }

// A number as it is; a text read as the server writes decimals; anything else `fallback`.
double numberOrText(const Json* value, double fallback) {
  return value ? AmountValue::of(*value).value_or(fallback) : fallback;
}

// A figure's number: a JSON number, or a bare numeral as a DECIMAL column arrives ("2731.50"). A
// text the server already dressed ("S/ 9", "12%") and a code with a leading zero ("00123") are
// shown as written.
std::optional<double> figureNumber(const Json& value) {
  if (value.is_number()) return AmountValue::of(value);
  if (!value.is_string() || value.get_ref<const std::string&>().size() > 64) return std::nullopt;
  const QString text = QString::fromStdString(value.get_ref<const std::string&>()).trimmed();
  static const QRegularExpression code = EcmaPattern::compile(QStringLiteral("^[-+]?0\\d"));
  if (text.contains(QStringLiteral("S/")) || code.match(text).hasMatch()) return std::nullopt;
  return MachineAmount::read(text);
}

QString moneyWithThousands(double amount) { return QStringLiteral("S/ ") + IxaAgentService::formatCurrency(amount); }

// A money column's amount as the server wrote it: a number, or the text a DECIMAL column arrives as.
// Longer text is no amount and is not read.
std::optional<double> moneyCell(const Json& value) {
  if (value.is_number()) return value.get<double>();
  if (!value.is_string() || value.get_ref<const std::string&>().size() > 64) return std::nullopt;
  return MachineAmount::read(QString::fromStdString(value.get_ref<const std::string&>()));
}


QString freshCardId() {
  const int value = Random::instance().nextInt(0x100000);
  return QStringLiteral("[#%1]").arg(value, 5, 16, QLatin1Char('0'));
}

CardItem figureFromReplyItem(const ReplyScrub& scrub, const Json& item) {
  CardItem figure;
  figure.label = scrub.sanitize(JsonValues::text(item, {"label"}));
  const Json* value = JsonValues::firstPresent(item, {"formatted_value", "value"});
  const bool asMoney = JsonValues::text(item, {"format"}).toLower() == QStringLiteral("money");
  const std::optional<double> number = value ? figureNumber(*value) : std::nullopt;
  figure.number = number;
  if (number && asMoney) {
    figure.value = moneyWithThousands(*number);
  } else if (number) {
    // A whole count shows no decimals, however the server wrote it ("4", 4.0, "4.00").
    const bool whole = std::trunc(*number) == *number && std::abs(*number) < 1e15;
    figure.value = whole ? QString::number(static_cast<qint64>(*number)) : NumberText::shortest(*number);
  } else {
    figure.value = scrub.sanitize(value ? JsonValues::textForm(*value) : QString());
  }
  figure.isPositive = true;
  const Json* trend = JsonValues::firstPresent(item, {"trend"});
  if (!trend) return figure;
  if (trend->is_object()) {
    if (const Json* pct = JsonValues::firstPresent(*trend, {"pct"})) {
      figure.trend = JsonValues::textForm(*pct) + QLatin1Char('%');
    }
    const auto up = trend->find("up");
    figure.isPositive = !(up != trend->end() && up->is_boolean() && !up->get<bool>());
  } else if (trend->is_number()) {
    const double pct = trend->get<double>();
    figure.trend = (pct >= 0 ? QStringLiteral("+") : QString()) + NumberText::fixed(pct, 1) + QLatin1Char('%');
    figure.isPositive = pct >= 0;
  } else if (trend->is_string() && !trend->get<std::string>().empty()) {
    figure.trend = JsonValues::toQString(*trend);
    figure.isPositive = !figure.trend->startsWith(QLatin1Char('-'));
  }
  return figure;
}

void readFigureCard(const ReplyScrub& scrub, const Json& entry, InsightCardModel& card) {
  card.type = CardType::metric;
  for (const Json& item : listAt(entry, "items")) {
    if (item.is_object()) card.items.append(figureFromReplyItem(scrub, item));
  }
  if (const Json* customer = JsonValues::objectAt(entry, "customer_data")) card.customerData = *customer;
}

// What is kept of a column title: more than any header shows, and little enough that keying every
// cell of a table of thousands of rows by it stays cheap.
constexpr qsizetype kKeptTitleUnits = 200;

QString keptTitle(const QString& title) {
  const qsizetype end = TextBound::partEnd(title, 0, kKeptTitleUnits);
  return end < title.size() ? title.first(end) + QChar(0x2026) : title;
}

void readTableCard(const ReplyScrub& scrub, const Json& entry, InsightCardModel& card) {
  // A column's title as the rows are keyed by it, converted once for every cell of the column.
  struct Column {
    std::string title;
    bool money = false;
  };
  card.type = CardType::table;
  QStringList titles;
  std::vector<Column> columns;
  // The server's key of each column to its index; a key named twice takes its last column.
  std::unordered_map<std::string, size_t> columnOf;
  const auto addColumn = [&](const QString& key, const QString& title, bool money) {
    titles.append(keptTitle(title));
    columnOf[key.toStdString()] = columns.size();
    columns.push_back({titles.last().toStdString(), money});
  };
  for (const Json& column : listAt(entry, "columns")) {
    if (column.is_object()) {
      addColumn(JsonValues::text(column, {"key", "label"}), scrub.sanitize(JsonValues::text(column, {"label", "key"})),
                JsonValues::text(column, {"format"}).toLower() == QStringLiteral("money"));
    } else {
      const QString text = JsonValues::textForm(column);
      addColumn(text, scrub.sanitize(text), false);
    }
  }
  // A money cell shows its amount to the céntimo; the amount itself is kept beside the rows.
  // Every column under a money column's title writes its cell's amount there, NaN when it has none.
  for (size_t c = 0; c < columns.size(); ++c) {
    if (columns[c].money) card.tableNumbers.insert(titles[qsizetype(c)], {});
  }
  std::vector<QList<double>*> amounts(columns.size(), nullptr);
  for (size_t c = 0; c < columns.size(); ++c) {
    const auto kept = card.tableNumbers.find(titles[qsizetype(c)]);
    if (kept != card.tableNumbers.end()) amounts[c] = &*kept;
  }
  QList<Json> rows;
  for (const Json& row : listAt(entry, "rows")) {
    if (!row.is_object()) continue;
    for (QList<double>* column : amounts) {
      if (column && column->size() == rows.size()) column->append(std::nan(""));
    }
    Json converted = Json::object();
    for (auto it = row.begin(); it != row.end(); ++it) {
      const auto found = columnOf.find(it.key());
      const Column* column = found != columnOf.end() ? &columns[found->second] : nullptr;
      Json& cell = converted[column ? column->title : it.key()];
      std::optional<double> amount;
      if (column && column->money) amount = moneyCell(it.value());
      if (column && amounts[found->second]) amounts[found->second]->last() = amount.value_or(std::nan(""));
      if (amount) {
        cell = JsonValues::fromQString(moneyWithThousands(*amount));
      } else if (it.value().is_null()) {
        cell = "";
      } else {
        cell = it.value();
      }
    }
    rows.append(std::move(converted));
  }
  card.tableColumns = titles;
  card.tableRows = rows;
}

void readChartCard(const ReplyScrub&, const Json& entry, InsightCardModel& card) {
  card.type = CardType::chart;
  const Json* pointsValue = JsonValues::firstPresent(entry, {"points"});
  const Json& points = pointsValue ? listAt(entry, "points") : listAt(entry, "data");
  const QString xKey = JsonValues::text(entry, {"x"}).trimmed();
  QString seriesKey;
  if (const Json* series = JsonValues::arrayAt(entry, "series"); series && !series->empty()) {
    const Json& first = series->front();
    if (first.is_object() && JsonValues::firstPresent(first, {"key"})) {
      seriesKey = JsonValues::text(first, {"key"}).trimmed();
    }
  }
  QString kind = JsonValues::text(entry, {"kind", "chart_type"}, QStringLiteral("bar")).toLower().trimmed();
  card.chartKind = kind.isEmpty() ? QStringLiteral("bar") : kind;

  QList<double> values;
  // One label a point, empty where a point has none, so a missing one shifts no later label.
  QStringList labels;
  bool labelled = false;
  for (const Json& point : points) {
    if (point.is_number()) {
      values.append(point.get<double>());
      labels.append(QString());
      continue;
    }
    if (!point.is_object()) continue;
    const Json* value = seriesKey.isEmpty() ? nullptr : JsonValues::firstPresent(point, {seriesKey.toUtf8().constData()});
    if (!value) value = JsonValues::firstPresent(point, {"value", "total", "amount", "debt", "stock", "qty", "count"});
    // Read as a machine writes numbers ("S/. 1,250.50"), else by its digits alone.
    const double amount = value ? AmountValue::of(*value).value_or(looseNumber(*value)) : 0;
    const Json* labelValue = xKey.isEmpty() ? nullptr : JsonValues::firstPresent(point, {xKey.toUtf8().constData()});
    if (!labelValue) {
      labelValue = JsonValues::firstPresent(
          point, {"label", "name", "channel", "method", "establishment", "customer", "product", "date"});
    }
    const QString label = labelValue ? JsonValues::textForm(*labelValue).trimmed() : QString();
    // Every point counts, whatever its sign: a negative one is part of the total.
    values.append(amount);
    labels.append(label.isEmpty() ? QString() : IxaAgentService::_formatCleanChartLabel(label));
    labelled = labelled || !label.isEmpty();
  }
  if (!values.isEmpty()) card.chartPoints = values;
  if (labelled) card.chartLabels = labels;
}

void readDocumentCard(const ReplyScrub& scrub, const Json& entry, InsightCardModel& card) {
  card.type = CardType::table;
  const Json* voucherValue = JsonValues::objectAt(entry, "voucher");
  Json voucher = voucherValue ? *voucherValue : Json::object();
  const double total = numberOrText(JsonValues::firstPresent(entry, {"total"}), 0);

  if (!voucher.contains("title")) voucher["title"] = JsonValues::fromQString(card.title);
  if (!voucher.contains("total")) voucher["total"] = total;
  for (const char* key : {"pdf_a4_url", "pdf_ticket_url"}) {
    if (const Json* value = JsonValues::firstPresent(entry, {key})) voucher[key] = *value;
  }
  if (const Json* pdf = JsonValues::firstPresent(entry, {"pdf_url"}); pdf && !voucher.contains("pdf_a4_url")) {
    voucher["pdf_a4_url"] = *pdf;
  }
  for (const char* key : {"tracking_url", "share_text"}) {
    if (const Json* value = JsonValues::firstPresent(entry, {key})) voucher[key] = *value;
  }

  for (const Json& field : listAt(entry, "fields")) {
    if (!field.is_object()) continue;
    const QString label = scrub.sanitize(JsonValues::text(field, {"label"}));
    const Json* value = JsonValues::firstPresent(field, {"value"});
    const QString text = scrub.sanitize(value ? JsonValues::textForm(*value) : QString());
    if (!label.isEmpty() && !text.isEmpty()) card.items.append(CardItem{label, text, std::nullopt, true});
  }
  card.items.append(CardItem{QStringLiteral("TOTAL"), moneyWithThousands(total), std::nullopt, true, total});

  QList<Json> rows;
  QList<double> quantities, prices, subtotals;
  int lineNumber = 0;
  for (const Json& line : listAt(voucher, "items")) {
    if (!line.is_object()) continue;
    ++lineNumber;
    const double quantity = numberOrText(JsonValues::firstPresent(line, {"quantity"}), 1);
    const double price = numberOrText(JsonValues::firstPresent(line, {"price"}), 0);
    const Json* given = JsonValues::firstPresent(line, {"subtotal"});
    std::optional<double> sent;
    if (given) sent = AmountValue::of(*given);
    const double subtotal = sent ? *sent : quantity * price;
    Json row = Json::object();
    row["ITEM"] = JsonValues::fromQString(JsonValues::text(line, {"item"}, QString::number(lineNumber)));
    row["DESCRIPCIÓN"] = JsonValues::fromQString(JsonValues::text(line, {"name"}));
    row["CANT."] = JsonValues::fromQString(WrittenNumber::grouped(quantity, WrittenNumber::Kind::Quantity));
    row["U.M"] = JsonValues::fromQString(JsonValues::text(line, {"unit_code"}, QStringLiteral("NIU")));
    row["P.UNIT"] = JsonValues::fromQString(WrittenNumber::grouped(price, WrittenNumber::Kind::Price));
    row["TOTAL"] = JsonValues::fromQString(IxaAgentService::formatCurrency(subtotal));
    rows.append(std::move(row));
    quantities.append(quantity);
    prices.append(price);
    // A line amount worked out here is the one the line shows, to the céntimo.
    subtotals.append(sent ? *sent : WrittenNumber::asWritten(subtotal, WrittenNumber::Kind::Amount));
  }
  if (!rows.isEmpty()) {
    card.tableRows = rows;
    card.tableNumbers = {{QStringLiteral("CANT."), quantities}, {QStringLiteral("P.UNIT"), prices}, {QStringLiteral("TOTAL"), subtotals}};
    card.tableColumns = QStringList{QStringLiteral("ITEM"), QStringLiteral("DESCRIPCIÓN"), QStringLiteral("CANT."),
                                    QStringLiteral("U.M"), QStringLiteral("P.UNIT"), QStringLiteral("TOTAL")};
  }

  const QString customer = JsonValues::text(voucher, {"customer_name"});
  if (!customer.isEmpty()) {
    const QString document = JsonValues::text(voucher, {"customer_doc"});
    card.subtitle = QStringLiteral("Cliente: ") + customer +
                    (document.isEmpty() ? QString() : QStringLiteral(" (") + document + QLatin1Char(')'));
  }
  card.voucherData = std::move(voucher);
}

// Folds every card into the first: the first card that brings each kind of content gives it.
InsightCardModel mergedCard(const QList<InsightCardModel>& cards) {
  InsightCardModel merged = cards.first();
  for (const InsightCardModel& card : cards) {
    if (!merged.voucherData && card.voucherData) {
      merged.title = card.title;
      merged.subtitle = card.subtitle;
      merged.items = card.items;
      merged.tableRows = card.tableRows;
      merged.tableColumns = card.tableColumns;
      merged.tableNumbers = card.tableNumbers;
      merged.voucherData = card.voucherData;
    }
    if (!merged.customerData && card.customerData) merged.customerData = card.customerData;
    if (merged.items.isEmpty() && !card.items.isEmpty()) merged.items = card.items;
    if ((!merged.tableRows || merged.tableRows->isEmpty()) && card.tableRows && !card.tableRows->isEmpty()) {
      merged.tableRows = card.tableRows;
      merged.tableColumns = card.tableColumns;
      merged.tableNumbers = card.tableNumbers;
    }
    const qsizetype have = merged.chartPoints ? merged.chartPoints->size() : 0;
    const qsizetype offered = card.chartPoints ? card.chartPoints->size() : 0;
    if (offered > 0 && (have == 0 || (have < 2 && offered >= 2))) {
      merged.chartKind = card.chartKind;
      merged.chartLabels = card.chartLabels;
      merged.chartPoints = card.chartPoints;
      merged.chartRest = card.chartRest;
    }
  }
  return merged;
}

struct Series {
  QList<double> points;
  QStringList labels;
  // How many groups the last point stands for ("Otros"); 0 when each point is one.
  qsizetype rest = 0;
};

bool isPlainAmount(const QString& value) {
  static const QRegularExpression number = EcmaPattern::compile(QStringLiteral("^\\d+(\\.\\d+)?$"));
  return value.startsWith(QStringLiteral("S/")) || number.match(value).hasMatch();
}

Series seriesFromItems(const QList<CardItem>& items, bool skipTotals) {
  Series series;
  for (const CardItem& item : items) {
    const QString label = item.label.toLower().trimmed();
    if (skipTotals && label.contains(QStringLiteral("total"))) continue;
    const QString value = item.value.trimmed();
    if (!isPlainAmount(value)) continue;
    const double amount = item.number ? *item.number : MachineAmount::read(value).value_or(looseNumber(value));
    if (amount > 0) {
      series.points.append(amount);
      series.labels.append(IxaAgentService::_formatCleanChartLabel(item.label));
    }
  }
  return series;
}

Series seriesFromFigures(const QList<CardItem>& items) {
  QList<CardItem> eligible;
  for (const CardItem& item : items) {
    if (!containsAny(item.label.toLower().trimmed(),
                     {"total", "n°", "nro", "cantidad", "comprobante", "clientes", "documento", "ticket", "periodo",
                      "variaci", "estado", "apertura", "cierre", "monto inicial", "efectivo neto", "catálogo"})) {
      eligible.append(item);
    }
  }
  Series series = seriesFromItems(eligible, false);
  return series.points.size() >= 2 ? series : Series{};
}

// `numbers`: the card's tableNumbers, the amounts money cells were written from.
Series seriesFromRows(const QList<Json>& rows, const QHash<QString, QList<double>>& numbers) {
  static const std::initializer_list<const char*> labelTests[] = {
      {"método", "metodo", "medio", "canal", "billetera"},
      {"tipo", "categor", "concepto", "descripci"},
      {"sede", "sucursal", "establecimiento", "almac"},
      {"cliente", "proveedor", "usuario"},
      {"producto", "servicio", "insumo", "detalle"},
      {"comprobante", "documento", "serie"},
      {"fecha", "hora", "día", "dia"},
  };
  constexpr size_t kTests = std::size(labelTests);
  // What a column's key says: whether it holds amounts, and which label tests it passes. A table
  // repeats its keys on every row, and a key may be as long as a column title.
  struct KeyClass {
    bool amount = false;
    std::array<bool, kTests> labels{};
  };
  ColumnClasses keyClasses([](const QString& key) {
    KeyClass found;
    found.amount = containsAny(key, {"monto", "total", "saldo", "deuda", "ingreso", "venta", "stock", "cant"});
    for (size_t test = 0; test < kTests; ++test) found.labels[test] = containsAny(key, labelTests[test]);
    return found;
  });
  CellNumbers keptAmounts(numbers);
  // Every test's sums, in one pass over the rows.
  std::array<GroupSums, kTests> sums;
  for (qsizetype r = 0; r < rows.size(); ++r) {
    const Json& row = rows[r];
    double amount = 0;
    std::array<QString, kTests> labels;
    for (auto it = row.begin(); it != row.end(); ++it) {
      const KeyClass& key = keyClasses.of(it.key());
      const QString text = it.value().is_null() ? QString() : JsonValues::textForm(it.value()).trimmed();
      if (text.isEmpty() || text == QStringLiteral("-")) continue;
      // A refund counts against its label, as it counts in the table's total.
      if (amount == 0 && (key.amount || text.startsWith(QStringLiteral("S/")))) {
        const std::optional<double> kept = keptAmounts.at(it.key(), r);
        // Read as the server writes amounts ("S/.1250" is 1250), leniently only where that refuses.
        amount = kept ? *kept : AmountValue::of(it.value()).value_or(looseNumber(text));
      }
      for (size_t test = 0; test < kTests; ++test) {
        if (labels[test].isEmpty() && key.labels[test]) labels[test] = IxaAgentService::_formatCleanChartLabel(text);
      }
    }
    if (amount == 0) continue;
    for (size_t test = 0; test < kTests; ++test) {
      // A row without a label still counts toward the whole.
      if (labels[test].isEmpty()) sums[test].addUnnamed(amount);
      else sums[test].add(labels[test], amount);
    }
  }
  // The first test with two or more labels wins; else the first test with one.
  const auto twoOrMore = std::find_if(sums.begin(), sums.end(), [](const auto& sum) { return sum.size() >= 2; });
  const auto chosenSums = twoOrMore != sums.end() ? twoOrMore : std::find_if(sums.begin(), sums.end(), [](const auto& sum) { return sum.size() == 1; });
  Series series;
  if (chosenSums == sums.end()) return series;
  // The largest seven are drawn and the rest is one more point: the chart's total is the table's.
  GroupSums::Shown shown = chosenSums->largestWithRest(7);
  series.points = std::move(shown.points);
  series.labels = std::move(shown.labels);
  series.rest = shown.rest;
  return series;
}

QString chartKindForTitle(const QString& title) {
  const QString lower = title.toLower();
  if (containsAny(lower, {"método", "metodo", "yape", "plin", "pago", "cobro", "deudor", "cobrar"})) {
    return QStringLiteral("donut");
  }
  if (containsAny(lower, {"producto", "cliente", "ranking", "top"})) return QStringLiteral("ranking");
  if (containsAny(lower, {"proyecc", "evoluc", "semana", "mes"})) return QStringLiteral("line");
  return QStringLiteral("bar");
}

// Gives a first card without a usable chart one drawn from its figures or table rows.
InsightCardModel withSynthesizedChart(const InsightCardModel& card) {
  const qsizetype existing = card.chartPoints ? card.chartPoints->size() : 0;
  if (card.voucherData || card.customerData || existing >= 2) return card;
  Series series = seriesFromFigures(card.items);
  if (series.points.isEmpty() && card.tableRows && !card.tableRows->isEmpty()) series = seriesFromRows(*card.tableRows, card.tableNumbers);
  if (series.points.isEmpty() && card.items.size() >= 2) series = seriesFromItems(card.items, card.items.size() >= 3);
  const bool applies = series.points.size() >= 2 || (series.points.size() == 1 && existing == 0);
  if (!applies) return card;
  InsightCardModel::Changes changes;
  changes.chartKind = card.chartKind.value_or(chartKindForTitle(card.title));
  changes.chartPoints = series.points;
  changes.chartLabels = series.labels;
  changes.chartRest = series.rest;
  return card.copyWith(changes);
}

}  // namespace

QList<InsightCardModel> IxaAgentService::_parseBackendCards(const Json& cards,
                                                           const AiDecisionMetadata& decisionMeta) const {
  QList<InsightCardModel> result = IxaAgentReply::readBackendCards(cards, decisionMeta, ReplyScrub::of(*this));
  IxaAgentReply::giveFreshIds(result);
  return result;
}

void IxaAgentReply::giveFreshIds(QList<InsightCardModel>& cards) {
  for (InsightCardModel& card : cards) card.id = freshCardId();
}

QList<InsightCardModel> IxaAgentReply::readBackendCards(const Json& cards, const AiDecisionMetadata& decisionMeta,
                                                        const ReplyScrub& scrub) {
  QList<InsightCardModel> result;
  for (const Json& entry : cards) {
    if (!entry.is_object()) continue;
    const QString type = JsonValues::text(entry, {"type"}).toLower();
    using Reader = void (*)(const ReplyScrub&, const Json&, InsightCardModel&);
    Reader read = nullptr;
    if (type == QStringLiteral("kpi") || type == QStringLiteral("metric")) {
      read = readFigureCard;
    } else if (type == QStringLiteral("table")) {
      read = readTableCard;
    } else if (type == QStringLiteral("chart")) {
      read = readChartCard;
    } else if (type == QStringLiteral("document")) {
      read = readDocumentCard;
    } else {
      continue;
    }
    InsightCardModel card;
    card.title = scrub.sanitize(JsonValues::text(entry, {"title"}, QStringLiteral("Detalle Ejecutivo")));
    if (const std::optional<QString> subtitle = JsonValues::optionalText(entry, {"subtitle"})) {
      card.subtitle = scrub.sanitize(*subtitle);
    }
    card.decisionMeta = decisionMeta;
    read(scrub, entry, card);
    result.append(std::move(card));
  }
  if (result.isEmpty()) return result;
  if (result.size() >= 2) result.first() = mergedCard(result);
  result.first() = withSynthesizedChart(result.first());
  return result;
}
