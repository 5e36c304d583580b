/*
 * Turns loosely typed ledger entries into rows with a cost, a kind and a date, then filters them
 * and picks their look. The list runs each entry through the same reading that the filter uses, so
 * a row shows the cost it was judged by. Nothing is kept between calls.
 */
#include "widgets/credits/credit_history.h"

#include "services/session/credits_ledger.h"

#include <algorithm>
#include <cmath>

qint64 CreditHistory::creditsOf(const Json& value) {
  if (value.is_number_integer()) return value.get<qint64>();
  if (std::optional<qint64> whole = JsonValues::integerOf(value)) return *whole;
  // "2.0" and 2.0 are two credits, not an unreadable value.
  const std::optional<double> number = JsonValues::doubleOf(value);
  // The bound stays below 2^53, so each accepted whole number is exact as a double and fits the
  // cast. 2.0 gives 2, while 2.5 fails the trunc test and falls through to 1.
  if (number && std::isfinite(*number) && std::trunc(*number) == *number && std::abs(*number) <= 9.0e15)
    return static_cast<qint64>(*number);
  return 1;
}

CreditHistoryEntry CreditHistory::read(const Json& entry) {
  CreditHistoryEntry read;
  read.description = JsonValues::text(entry, {"description"}, QStringLiteral("Operación IA"));
  if (const Json* credits = JsonValues::firstPresent(entry, {"credits", "cost"})) read.credits = creditsOf(*credits);
  read.operation = JsonValues::text(entry, {"operation", "operation_type"}).toLower();
  // Only operation_type feeds the filter, even when `operation` was read from another key.
  read.filterKind = JsonValues::text(entry, {"operation_type"}).toLower();
  read.date = JsonValues::text(entry, {"date", "created_at"});
  return read;
}

bool CreditHistory::isListed(const Json& entry) {
  const CreditHistoryEntry read = CreditHistory::read(entry);
  // An entry without a cost key keeps the default of 1 and can be listed; one with an explicit 0
  // is dropped. The description is read again without the fallback text.
  return read.filterKind != QLatin1String("document_received") &&
         !JsonValues::text(entry, {"description"}).startsWith(QStringLiteral("PDF '")) && read.credits > 0;
}

QList<CreditHistoryEntry> CreditHistory::listed(const QList<Json>& history, qint64 lastCost, const QString& lastLabel) {
  QList<CreditHistoryEntry> entries;
  // Nothing is sorted here: rows keep the order of `history`.
  for (const Json& entry : history)
    if (isListed(entry)) entries.append(read(entry));
  if (entries.isEmpty() && lastCost > 0) {
    const QString label = lastLabel.isEmpty()
                              ? QStringLiteral("Última operación IA (-") + creditsText(lastCost) + QLatin1Char(')')
                              : lastLabel;
    const QString kind = CreditsLedger::operationFor(lastCost);
    entries.append({label, lastCost, kind, kind, QStringLiteral("Reciente")});
  }
  return entries;
}

CreditRowLook CreditHistory::look(const CreditHistoryEntry& entry) {
  // The cost is tested before the kind, so a chart entry of 5 credits looks like an action.
  if (entry.credits > 1 || entry.operation.contains(QLatin1String("action"))) return CreditRowLook::action;
  if (entry.operation.contains(QLatin1String("chart"))) return CreditRowLook::chart;
  return CreditRowLook::question;
}

double CreditHistory::monthProgress(qint64 usedMonth, qint64 planTotal) {
  // Guards the division. With a plan of 200, 50 used gives 0.25 and 250 used is held at 1.
  if (planTotal < 1) return 0;
  return std::clamp(double(usedMonth) / double(planTotal), 0.0, 1.0);
}

QString CreditHistory::creditsText(qint64 credits) { return QString::number(credits) + QStringLiteral(" cr."); }

QString CreditHistory::creditsInWords(qint64 credits) {
  return QString::number(credits) + (credits == 1 ? QStringLiteral(" crédito") : QStringLiteral(" créditos"));
}
