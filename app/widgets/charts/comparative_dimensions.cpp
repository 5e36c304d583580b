#include "widgets/charts/comparative_dimensions.h"

#include "core/column_classes.h"
#include "core/json_cells.h"
#include "core/ecma_pattern.h"
#include "core/text_match.h"
#include "widgets/charts/chart_period.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace ComparativeDimensions {
namespace {

const QString kAuto = QStringLiteral("auto");
const QString kMethod = QStringLiteral("method");
const QString kCustomer = QStringLiteral("customer");
const QString kConcept = QStringLiteral("concept");
const QString kDoc = QStringLiteral("doc");

constexpr int kMaxGroups = 8;

// Sums per group name in order of first appearance.
class GroupSums {
 public:
  void add(const QString& name, double amount) {
    const auto found = _index.constFind(name);
    if (found != _index.constEnd()) {
      _sums[*found] += amount;
      return;
    }
    _index.insert(name, _names.size());
    _names.append(name);
    _sums.append(amount);
  }
  qsizetype size() const { return _names.size(); }
  const QStringList& names() const { return _names; }
  const QList<double>& sums() const { return _sums; }

 private:
  QStringList _names;
  QList<double> _sums;
  QHash<QString, qsizetype> _index;
};

QString cellText(const Json& value) { return value.is_null() ? QString() : JsonValues::textForm(value); }

// The first `length` UTF-16 units, one fewer when the cut would split a surrogate pair.
QString leftUnits(const QString& text, qsizetype length) {
  if (text.size() <= length) return text;
  if (length > 0 && text.at(length - 1).isHighSurrogate()) --length;
  return text.left(length);
}

QString cutWithEllipsis(const QString& text, qsizetype length) {
  return text.size() > length ? leftUnits(text, length) + QChar(0x2026) : text;
}

ChartDimension describe(const QString& key) {
  if (key == kMethod) return {key, QStringLiteral("Método"), ChartDimensionIcon::payments, {}, {}};
  if (key == kCustomer) return {key, QStringLiteral("Cliente"), ChartDimensionIcon::people, {}, {}};
  if (key == kConcept) return {key, QStringLiteral("Concepto"), ChartDimensionIcon::category, {}, {}};
  if (key == kDoc) return {key, QStringLiteral("Comprob."), ChartDimensionIcon::receipt, {}, {}};
  return {kAuto, QStringLiteral("General"), ChartDimensionIcon::autoGraph, {}, {}};
}

// The largest positive groups, largest first (equal sums keep their order of appearance), and the
// rest summed as "Otros": the chart's total is the table's, not its largest groups'.
void addDimensionFromMap(QList<ChartDimension>& dimensions, const QString& key, const GroupSums& groups) {
  std::vector<qsizetype> order;
  for (qsizetype i = 0; i < groups.size(); ++i) {
    if (groups.sums()[i] > 0) order.push_back(i);
  }
  if (order.empty()) return;
  std::stable_sort(order.begin(), order.end(),
                   [&](qsizetype a, qsizetype b) { return groups.sums()[a] > groups.sums()[b]; });
  double rest = 0;
  for (size_t place = kMaxGroups; place < order.size(); ++place) rest += groups.sums()[order[place]];
  if (order.size() > kMaxGroups) order.resize(kMaxGroups);
  ChartDimension entry = describe(key);
  for (qsizetype i : order) {
    entry.points.append(groups.sums()[i]);
    entry.labels.append(groups.names()[i]);
  }
  if (rest > 0) {
    entry.points.append(rest);
    entry.labels.append(QStringLiteral("Otros"));
  }
  dimensions.append(entry);
}

bool sameSeries(const QList<double>& a, const QList<double>& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    if (std::abs(a[i] - b[i]) > 0.01) return false;
  }
  return true;
}

enum class Grouping { none, method, customer, concepts, doc };

// What a column's name makes of its cells: an amount, a group name, or both.
struct ColumnRole {
  bool amount = false;
  Grouping grouping = Grouping::none;
};

ColumnRole roleOf(const QString& name) {
  ColumnRole role;
  role.amount = TextMatch::containsAny(name, {"monto", "total", "importe", "saldo", "deuda", "valor", "stock", "cant"});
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

// The amount a row adds: the first amount-like column above 0, else the first "S/" value above 0.
std::optional<double> rowAmount(const Json& row, ColumnRoles& roles) {
  for (auto it = row.begin(); it != row.end(); ++it) {
    if (!roles.of(it.key()).amount) continue;
    const std::optional<double> amount = parseNum(*it);
    if (amount && *amount > 0) return amount;
  }
  for (const Json& value : row) {
    if (!JsonCells::textContains(value, "S/")) continue;
    const std::optional<double> amount = parseNum(value);
    if (amount && *amount > 0) return amount;
  }
  return std::nullopt;
}

struct RowGroupings {
  GroupSums method;
  GroupSums customer;
  GroupSums concepts;
  GroupSums doc;
  ColumnRoles roles{roleOf};

  void addRow(const Json& row) {
    const std::optional<double> amount = rowAmount(row, roles);
    if (!amount) return;
    for (auto it = row.begin(); it != row.end(); ++it) {
      const Grouping grouping = roles.of(it.key()).grouping;
      if (grouping == Grouping::none) continue;
      const QString text = cellText(*it).trimmed();
      if (text.isEmpty() || text == QStringLiteral("-")) continue;
      switch (grouping) {
        case Grouping::method: method.add(text, *amount); break;
        case Grouping::customer: customer.add(cutWithEllipsis(text, 28), *amount); break;
        case Grouping::concepts: concepts.add(cutWithEllipsis(text, 26), *amount); break;
        case Grouping::doc: doc.add(leftUnits(text, 18), *amount); break;
        case Grouping::none: break;
      }
    }
  }
};

GroupSums methodsFromItems(const QList<CardItem>& items) {
  GroupSums sums;
  if (items.size() < 2) return sums;
  for (const CardItem& item : items) {
    if (!TextMatch::containsAny(item.label.toLower(),
                                {"efectivo", "yape", "plin", "transfer", "tarjeta", "depósito", "deposito"})) {
      continue;
    }
    const std::optional<double> amount = parseNum(JsonValues::fromQString(item.value));
    if (amount && *amount > 0) sums.add(item.label, *amount);
  }
  return sums;
}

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
  if (JsonCells::textContains(value, "-") && datePattern.match(JsonValues::textForm(value)).hasMatch() &&
      !JsonCells::textContains(value, "S/")) {
    return std::nullopt;
  }
  return JsonCells::numericCharactersValue(value);
}

QList<ChartDimension> rowDimensions(const QList<Json>& rows) {
  QList<ChartDimension> dimensions;
  if (rows.isEmpty()) return dimensions;
  RowGroupings groupings;
  for (const Json& row : rows) {
    if (row.is_object()) groupings.addRow(row);
  }
  addDimensionFromMap(dimensions, kMethod, groupings.method);
  addDimensionFromMap(dimensions, kCustomer, groupings.customer);
  addDimensionFromMap(dimensions, kConcept, groupings.concepts);
  if (groupings.doc.size() >= 2) addDimensionFromMap(dimensions, kDoc, groupings.doc);
  return dimensions;
}

ChartDimensionMap extract(const InsightCardModel& card, const QStringList& labels, const QList<double>& points,
                          const QString& chartPeriod) {
  return extract(card, rowDimensions(card.tableRows.value_or(QList<Json>())), labels, points, chartPeriod);
}

ChartDimensionMap extract(const InsightCardModel& card, QList<ChartDimension> dimensions, const QStringList& labels,
                          const QList<double>& points, const QString& chartPeriod) {
  if (findDimension(dimensions, kMethod) == nullptr) {
    const GroupSums methods = methodsFromItems(card.items);
    if (methods.size() >= 2) addDimensionFromMap(dimensions, kMethod, methods);
  }

  ChartDimension own = describe(kAuto);
  own.labels = labels;
  own.points = points;
  // A card with fewer than two own points borrows the most telling grouping as its own series.
  if (points.size() < 2) {
    for (const QString& key : {kMethod, kConcept, kCustomer, kDoc}) {
      const ChartDimension* candidate = findDimension(dimensions, key);
      if (candidate != nullptr && (points.isEmpty() || candidate->points.size() >= 2)) {
        own.labels = candidate->labels;
        own.points = candidate->points;
        break;
      }
    }
  }

  const auto same = std::find_if(dimensions.begin(), dimensions.end(),
                                 [&](const ChartDimension& entry) { return sameSeries(own.points, entry.points); });
  ChartDimensionMap result;
  if (same != dimensions.end()) {
    result.insert(same->id, *same);
  } else {
    result.insert(kAuto, own);
  }
  for (const ChartDimension& entry : dimensions) {
    if (!result.contains(entry.id)) result.insert(entry.id, entry);
  }

  const QString cardPeriod = ChartPeriod::detectCardPeriod(&card);
  if (chartPeriod == cardPeriod) return result;
  ChartDimensionMap projected;
  for (const auto& [key, entry] : result) {
    const PeriodSeries series = ChartPeriod::transformSeriesForPeriod(cardPeriod, entry.labels, entry.points, chartPeriod);
    ChartDimension moved = entry;
    moved.points = series.points;
    moved.labels = series.labels;
    projected.insert(key, moved);
  }
  return projected;
}

const ChartDimension& entryOrFirst(const ChartDimensionMap& dimensions, const QString& key) {
  const ChartDimension* found = dimensions.find(key);
  return found != nullptr ? *found : dimensions.first().second;
}

}  // namespace ComparativeDimensions
