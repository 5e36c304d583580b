#include "services/session/credits_ledger.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace {

// No real account comes near this; holding server figures within it keeps every sum in range.
constexpr qint64 kFigureLimit = 1'000'000'000'000;

// Stored figures are not bounded, so local sums saturate instead of overflowing.
qint64 saturatingAdd(qint64 a, qint64 b) {
  qint64 sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

qint64 saturatingSubtract(qint64 a, qint64 b) {
  qint64 difference = 0;
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// Built anew with room for what it keeps: a prepend to a full list grows its room, which a cut back
// to the cap never gives back, so the room would double from one turn to the next.
QList<Json> withEntryInFront(const QList<Json>& history, Json entry) {
  QList<Json> front;
  front.reserve(std::min(history.size() + 1, CreditsLedger::kHistoryCap));
  front.append(std::move(entry));
  for (const Json& kept : history) {
    if (front.size() >= CreditsLedger::kHistoryCap) break;
    front.append(kept);
  }
  return front;
}

// A figure of a server set: the first key present and not null, read as a whole number and held
// within the sane range.
std::optional<qint64> figure(const Json& figures, std::initializer_list<const char*> keys) {
  const Json* value = JsonValues::firstPresent(figures, keys);
  if (!value) return std::nullopt;
  const std::optional<qint64> number = JsonValues::truncatedInteger(*value);
  if (!number) return std::nullopt;
  return std::clamp(*number, -kFigureLimit, kFigureLimit);
}

// History times: day first for entries from server figures, year first for local debits.
QString dayFirstTime(const QDateTime& time) {
  const QDate date = time.date();
  const QTime clock = time.time();
  return QStringLiteral("%1/%2/%3 %4:%5")
      .arg(twoDigits(date.day()), twoDigits(date.month()), QString::number(date.year()),
           twoDigits(clock.hour()), twoDigits(clock.minute()));
}

QString yearFirstTime(const QDateTime& time) {
  const QDate date = time.date();
  const QTime clock = time.time();
  return QStringLiteral("%1-%2-%3 %4:%5")
      .arg(QString::number(date.year()), twoDigits(date.month()), twoDigits(date.day()),
           twoDigits(clock.hour()), twoDigits(clock.minute()));
}

bool isAction(const Json& entry) {
  const QString operation = JsonValues::text(entry, {"operation", "operation_type"}).trimmed().toLower();
  if (!operation.isEmpty()) return operation == QStringLiteral("action");
  return figure(entry, {"cost", "credits"}).value_or(0) >= CreditsLedger::kActionCost;
}

}  // namespace

qsizetype CreditsLedger::newActionCharges(const Json& before, const Json& after) {
  if (!after.is_array()) return 0;
  // Entries are matched whole, each at most once: the same label twice in one minute is two.
  QHash<QByteArray, qsizetype> seen;
  if (before.is_array()) {
    for (const Json& entry : before) ++seen[JsonValues::dumpUtf8(entry)];
  }
  qsizetype fresh = 0;
  for (const Json& entry : after) {
    const auto known = seen.find(JsonValues::dumpUtf8(entry));
    if (known != seen.end() && *known > 0) {
      --*known;
    } else if (entry.is_object() && isAction(entry)) {
      ++fresh;
    }
  }
  return fresh;
}

QString CreditsLedger::operationFor(qint64 cost) {
  return cost < kActionCost ? QStringLiteral("question") : QStringLiteral("action");
}

bool CreditsLedger::chargesAnAction(const Json& figures) {
  const std::optional<qint64> cost = figure(figures, {"cost", "last_cost"});
  return cost && *cost >= kActionCost;
}

bool CreditsLedger::chargesAQuestion(const Json& figures) {
  const std::optional<qint64> cost = figure(figures, {"cost", "last_cost"});
  return cost && *cost < kActionCost;
}

UserProfile CreditsLedger::merged(const UserProfile& current, const Json& figures,
                                  std::optional<qint64> fallbackCost, const QString& fallbackLabel,
                                  const QDateTime& now) {
  const std::optional<qint64> balance = figure(figures, {"remaining", "balance"});
  const std::optional<qint64> planTotal = figure(figures, {"total", "plan_total"});
  const std::optional<qint64> usedToday = figure(figures, {"used_today"});
  const std::optional<qint64> usedMonth = figure(figures, {"used_month", "used"});
  std::optional<qint64> cost = figure(figures, {"cost", "last_cost"});
  if (!cost) cost = fallbackCost;
  const QString label =
      JsonValues::optionalText(figures, {"cost_label", "last_description"}).value_or(fallbackLabel).trimmed();

  QList<Json> history = current.creditsHistory;
  if (const Json* serverHistory = JsonValues::arrayAt(figures, "history")) {
    // A new list: clearing the shared copy would keep the old one's room.
    history = QList<Json>();
    for (const Json& entry : *serverHistory) {
      if (entry.is_object()) history.append(entry);
    }
  } else if (cost && *cost > 0) {
    QString description = label;
    if (description.isEmpty()) {
      description = (*cost < kActionCost ? QStringLiteral("Pregunta respondida (%1 cr.)")
                               : QStringLiteral("Acción ejecutada (%1 cr.)"))
                        .arg(*cost);
    }
    Json entry = Json::object();
    entry["description"] = JsonValues::fromQString(description);
    entry["credits"] = *cost;
    entry["cost"] = *cost;
    entry["operation"] = JsonValues::fromQString(operationFor(*cost));
    entry["created_at"] = JsonValues::fromQString(dayFirstTime(now));
    history = withEntryInFront(history, std::move(entry));
  }

  return current.copyWith({
      .creditsBalance = balance,
      .creditsUsedToday = usedToday,
      .creditsPlanTotal = planTotal,
      .creditsUsedMonth = usedMonth,
      .lastCreditCost = cost,
      .lastCreditLabel = label.isEmpty() ? std::nullopt : std::optional<QString>(label),
      .creditsHistory = std::move(history),
  });
}

std::optional<UserProfile> CreditsLedger::debited(const UserProfile& current, qint64 cost, const QString& label,
                                                  const QDateTime& now) {
  if (current.creditsBalance < cost) return std::nullopt;
  Json entry = Json::object();
  entry["description"] = JsonValues::fromQString(label);
  entry["credits"] = cost;
  entry["operation"] = JsonValues::fromQString(operationFor(cost));
  entry["created_at"] = JsonValues::fromQString(yearFirstTime(now));
  return current.copyWith({
      .creditsBalance = saturatingSubtract(current.creditsBalance, cost),
      .creditsUsedToday = saturatingAdd(current.creditsUsedToday, cost),
      .creditsUsedMonth = saturatingAdd(current.creditsUsedMonth, cost),
      .lastCreditCost = cost,
      .lastCreditLabel = label,
      .creditsHistory = withEntryInFront(current.creditsHistory, std::move(entry)),
  });
}
