/*
 * Builds the series a card can be compared by: its own points and its table's amounts summed by
 * payment method, customer, concept and document. Rows are read once, with column names deciding
 * which cells hold amounts and which name groups, and each grouping becomes a dimension. Then
 * extract adds the card's own series unless a grouping already shows the same points, and moves
 * the series to the requested period. Grouping does not depend on the period, so the result of
 * rowDimensions can be passed to extract again for another period without rereading the rows.
 */
#include "widgets/charts/comparative_dimensions.h"

#include "core/amount_value.h"
#include "core/cell_numbers.h"
#include "core/chart_series.h"
#include "core/column_classes.h"
#include "core/group_sums.h"
#include "core/json_cells.h"
#include "core/ecma_pattern.h"
#include "core/text_match.h"
#include "widgets/charts/chart_period.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ComparativeDimensions {
namespace {

const QString kAuto = QStringLiteral("auto");
const QString kMethod = QStringLiteral("method");
const QString kCustomer = QStringLiteral("customer");
const QString kConcept = QStringLiteral("concept");
const QString kDoc = QStringLiteral("doc");

constexpr int kMaxGroups = 8;

// A null cell becomes empty text, which addRow treats as naming no group.
QString cellText(const Json& value) { return value.is_null() ? QString() : JsonValues::textForm(value); }

// The first `length` UTF-16 units, one fewer when the cut would split a surrogate pair.
QString leftUnits(const QString& text, qsizetype length) {
  if (text.size() <= length) return text;
  if (length > 0 && text.at(length - 1).isHighSurrogate()) --length;
  return text.left(length);
}

// The ellipsis comes on top of the limit: with 28, a name of 30 units normally ends up 29 long,
// while one of exactly 28 stays whole.
QString cutWithEllipsis(const QString& text, qsizetype length) {
  return text.size() > length ? leftUnits(text, length) + QChar(0x2026) : text;
}

// An unknown key yields the "auto" entry, id included. Points and labels start empty for the
// caller to fill.
ChartDimension describe(const QString& key) {
  if (key == kMethod) return {key, QStringLiteral("Método"), ChartDimensionIcon::payments, {}, {}};
  if (key == kCustomer) return {key, QStringLiteral("Cliente"), ChartDimensionIcon::people, {}, {}};
  if (key == kConcept) return {key, QStringLiteral("Concepto"), ChartDimensionIcon::category, {}, {}};
  if (key == kDoc) return {key, QStringLiteral("Comprob."), ChartDimensionIcon::receipt, {}, {}};
  return {kAuto, QStringLiteral("General"), ChartDimensionIcon::autoGraph, {}, {}};
}

// The largest groups and the rest as one more point: the chart's total is the table's, not its
// largest groups'.
void addDimensionFromMap(QList<ChartDimension>& dimensions, const QString& key, const GroupSums& groups) {
  GroupSums::Shown shown = groups.largestWithRest(kMaxGroups);
  // No empty dimension is added, so a missing entry is how extract learns that a grouping has no
  // data.
  if (shown.points.isEmpty()) return;
  ChartDimension entry = describe(key);
  entry.points = std::move(shown.points);
  entry.labels = std::move(shown.labels);
  entry.rest = shown.rest;
  dimensions.append(entry);
}

// Compares position by position and ignores labels: 100 and 100.005 match, 100 and 100.02 do not,
// and the same values in another order differ. Two empty series count as the same.
bool sameSeries(const QList<double>& a, const QList<double>& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    if (std::abs(a[i] - b[i]) > 0.01) return false;
  }
  return true;
}

// The order matters: RowGroupings uses each value minus 1 as an array index, so none must stay
// first and the rest must follow kGroupings.
enum class Grouping { none, method, customer, concepts, doc };

// What a column's name makes of its cells: an amount, a group name, or both.
struct ColumnRole {
  bool amount = false;
  Grouping grouping = Grouping::none;
};

ColumnRole roleOf(const QString& name) {
  ColumnRole role;
  // Tested apart from the grouping, so a name with both "valor" and "producto" is an amount and a
  // concept at once.
  role.amount = TextMatch::containsAny(name, {"monto", "total", "importe", "saldo", "deuda", "valor", "stock", "cant"});
  // The first matching branch wins: a name with both "tipo" and "doc" groups by concept, not by
  // document.
  if (TextMatch::containsAny(name, {"método", "metodo", "medio", "canal", "forma"})) {
    role.grouping = Grouping::method;
  } else if (TextMatch::containsAny(name, {"cliente", "proveedor", "usuario"})) {
    role.grouping = Grouping::customer;
  } else if (TextMatch::containsAny(name, {"producto", "concepto", "tipo", "detalle", "categor", "sede"})) {
    role.grouping = Grouping::concepts;
  } else if (TextMatch::containsAny(name, {"comprob", "doc", "serie"})) {
    role.grouping = Grouping::doc;
  }
  return role;
}

using ColumnRoles = ColumnClasses<ColumnRole, ColumnRole (*)(const QString&)>;

// A cell's amount: the number it was written from, else its text as the server writes amounts
// ("S/.1250" is 1250, never 0.125), else its value read leniently.
std::optional<double> cellAmount(const Json& value, const std::string& key, qsizetype row, CellNumbers& kept) {
  if (const std::optional<double> written = kept.at(key, row)) return written;
  if (value.is_string()) {
    if (const std::optional<double> read = AmountValue::of(value)) return read;
  }
  return parseNum(value);
}

// The amount row `r` adds: the first amount-like column other than 0, else the first "S/" value
// other than 0. A refund counts against its groups, as it counts in the table's total.
std::optional<double> rowAmount(const Json& row, qsizetype r, ColumnRoles& roles, CellNumbers& kept) {
  // Zero and unreadable cells are passed over, so a row with "monto" 0 and "total" 50 adds 50.
  for (auto it = row.begin(); it != row.end(); ++it) {
    if (!roles.of(it.key()).amount) continue;
    const std::optional<double> amount = cellAmount(*it, it.key(), r, kept);
    if (amount && *amount != 0) return amount;
  }
  // Reached only when no amount-like column gave a figure; here the column's name no longer
  // matters, just the "S/" in its cell.
  for (auto it = row.begin(); it != row.end(); ++it) {
    if (!JsonCells::textContains(*it, "S/")) continue;
    const std::optional<double> amount = cellAmount(*it, it.key(), r, kept);
    if (amount && *amount != 0) return amount;
  }
  return std::nullopt;
}

// Cutting happens before the sums are made, so long names that differ only past the limit reach
// them as the same name. Documents are cut without an ellipsis, and methods are kept whole.
QString groupName(Grouping grouping, const QString& text) {
  switch (grouping) {
    case Grouping::customer: return cutWithEllipsis(text, 28);
    case Grouping::concepts: return cutWithEllipsis(text, 26);
    case Grouping::doc: return leftUnits(text, 18);
    case Grouping::method:
    case Grouping::none: break;
  }
  return text;
}

// Each row counts once in each grouping: under the first column of that grouping that names it,
// else with the rows that name no group there.
struct RowGroupings {
  static constexpr std::array kGroupings{Grouping::method, Grouping::customer, Grouping::concepts, Grouping::doc};
  std::array<GroupSums, kGroupings.size()> sums;
  ColumnRoles roles{roleOf};
  CellNumbers kept;

  explicit RowGroupings(const QHash<QString, QList<double>>& numbers) : kept(numbers) {}

  // Must not be called with none: 0 - 1 wraps to a huge index outside the array.
  GroupSums& of(Grouping grouping) { return sums[size_t(grouping) - 1]; }

  void addRow(const Json& row, qsizetype r) {
    const std::optional<double> amount = rowAmount(row, r, roles, kept);
    // A row without a nonzero amount is left out entirely, even from the unnamed part.
    if (!amount) return;
    std::array<bool, kGroupings.size()> named{};
    for (auto it = row.begin(); it != row.end(); ++it) {
      const Grouping grouping = roles.of(it.key()).grouping;
      // Stops a row from counting twice in one grouping: with both "cliente" and "proveedor"
      // filled, only the first one met receives the amount.
      if (grouping == Grouping::none || named[size_t(grouping) - 1]) continue;
      const QString text = cellText(*it).trimmed();
      // The flag stays unset for a blank or "-", so a later column of the same grouping can still
      // name the row.
      if (text.isEmpty() || text == QStringLiteral("-")) continue;
      named[size_t(grouping) - 1] = true;
      of(grouping).add(groupName(grouping, text), *amount);
    }
    // Passing the amount on as unnamed gives every grouping the same rows to account for,
    // whichever columns were blank.
    for (const Grouping grouping : kGroupings) {
      if (!named[size_t(grouping) - 1]) of(grouping).addUnnamed(*amount);
    }
  }
};

// Stands in for a table when the card lists methods as items. Items whose label has no payment
// word are ignored, and unlike in table rows, negative amounts are too.
GroupSums methodsFromItems(const QList<CardItem>& items) {
  GroupSums sums;
  if (items.size() < 2) return sums;
  for (const CardItem& item : items) {
    if (!TextMatch::containsAny(item.label.toLower(),
                                {"efectivo", "yape", "plin", "transfer", "tarjeta", "depósito", "deposito"})) {
      continue;
    }
    const std::optional<double> amount = item.number ? item.number : parseNum(JsonValues::fromQString(item.value));
    if (amount && *amount > 0) sums.add(item.label, *amount);
  }
  return sums;
}

// The pointer leads into the list, so it holds only until the list changes; extract finishes
// appending before it keeps one.
const ChartDimension* findDimension(const QList<ChartDimension>& dimensions, const QString& key) {
  for (const ChartDimension& entry : dimensions) {
    if (entry.id == key) return &entry;
  }
  return nullptr;
}

}  // namespace

std::optional<double> parseNum(const Json& value) {
  if (value.is_null()) return std::nullopt;
  if (value.is_number()) return value.get<double>();
  // Rows of tens of thousands of cells come here: the text is made only where a date may be.
  static const QRegularExpression datePattern = EcmaPattern::compile(QStringLiteral("\\d{4}-\\d{2}-\\d{2}"));
  // A date such as "2024-05-01" must not be read as a number from its digits. Text that also holds
  // "S/" is still read as an amount. The cheap test for "-" comes first to spare most cells the
  // conversion and the pattern.
  if (JsonCells::textContains(value, "-") && datePattern.match(JsonValues::textForm(value)).hasMatch() &&
      !JsonCells::textContains(value, "S/")) {
    return std::nullopt;
  }
  return JsonCells::numericCharactersValue(value);
}

QList<ChartDimension> rowDimensions(const QList<Json>& rows, const QHash<QString, QList<double>>& numbers) {
  QList<ChartDimension> dimensions;
  if (rows.isEmpty()) return dimensions;
  RowGroupings groupings(numbers);
  // The index counts skipped rows too, so that it still points to the same row in `numbers`.
  for (qsizetype r = 0; r < rows.size(); ++r) {
    if (rows[r].is_object()) groupings.addRow(rows[r], r);
  }
  addDimensionFromMap(dimensions, kMethod, groupings.of(Grouping::method));
  addDimensionFromMap(dimensions, kCustomer, groupings.of(Grouping::customer));
  addDimensionFromMap(dimensions, kConcept, groupings.of(Grouping::concepts));
  // Documents need at least two groups to be offered, whereas the other groupings appear with one.
  if (groupings.of(Grouping::doc).size() >= 2) addDimensionFromMap(dimensions, kDoc, groupings.of(Grouping::doc));
  return dimensions;
}

ChartDimensionMap extract(const InsightCardModel& card, const QStringList& labels, const QList<double>& points,
                          const QString& chartPeriod) {
  return extract(card, rowDimensions(card.tableRows.value_or(QList<Json>()), card.tableNumbers), labels, points, chartPeriod);
}

ChartDimensionMap extract(const InsightCardModel& card, QList<ChartDimension> dimensions, const QStringList& labels,
                          const QList<double>& points, const QString& chartPeriod) {
  // Methods found in the table take precedence; the items serve only as a fallback, and only with
  // two or more methods.
  if (findDimension(dimensions, kMethod) == nullptr) {
    const GroupSums methods = methodsFromItems(card.items);
    if (methods.size() >= 2) addDimensionFromMap(dimensions, kMethod, methods);
  }

  ChartDimension own = describe(kAuto);
  own.labels = labels;
  own.points = points;
  own.rest = card.chartRest;
  // A card with fewer than two own points borrows the most telling grouping as its own series.
  if (points.size() < 2) {
    // The order is the preference. A card with one point takes only a grouping of two or more,
    // while a card with none accepts even a single point. With one own point, one method and three
    // concepts, the concepts are borrowed.
    for (const QString& key : {kMethod, kConcept, kCustomer, kDoc}) {
      const ChartDimension* candidate = findDimension(dimensions, key);
      if (candidate != nullptr && (points.isEmpty() || candidate->points.size() >= 2)) {
        own.labels = candidate->labels;
        own.points = candidate->points;
        own.rest = candidate->rest;
        break;
      }
    }
  }

  // A borrowed series equals its source, so it is found here and goes in under that grouping's id
  // instead of appearing twice.
  const auto same = std::find_if(dimensions.begin(), dimensions.end(),
                                 [&](const ChartDimension& entry) { return sameSeries(own.points, entry.points); });
  ChartDimensionMap result;
  if (same != dimensions.end()) {
    result.insert(same->id, *same);
  } else {
    // One of the two branches always inserts, so the map returned is never empty, even for a card
    // with no rows or points.
    result.insert(kAuto, own);
  }
  for (const ChartDimension& entry : dimensions) {
    if (!result.contains(entry.id)) result.insert(entry.id, entry);
  }

  const QString cardPeriod = ChartPeriod::detectCardPeriod(&card);
  ChartDimensionMap shown;
  for (const auto& [key, entry] : result) {
    ChartDimension series = entry;
    // The card's stated period is taken as the one its figures cover, so nothing is scaled when
    // that is the period asked for.
    if (chartPeriod != cardPeriod) {
      PeriodSeries moved = ChartPeriod::transformSeriesForPeriod(cardPeriod, entry.labels, entry.points, chartPeriod);
      series.points = std::move(moved.points);
      series.labels = std::move(moved.labels);
    }
    // Computed after the move because factors vary by position: 100 and 100 for today become 460
    // and 580 for the week, no longer equal shares.
    series.shareTenths = ChartSeries::pointTenths(series.points);
    shown.insert(key, std::move(series));
  }
  return shown;
}

// An unknown key falls back to the first entry, so the map must not be empty. The reference points
// into the caller's map and lasts no longer than it.
const ChartDimension& entryOrFirst(const ChartDimensionMap& dimensions, const QString& key) {
  const ChartDimension* found = dimensions.find(key);
  return found != nullptr ? *found : dimensions.first().second;
}

}  // namespace ComparativeDimensions
