#pragma once
// How the credits-history sheet reads the ledger: one history entry as the sheet shows it, which
// entries are listed, the look of a row and the month's progress. Pure functions over the profile.
#include "core/json.h"

#include <QList>
#include <QString>

struct CreditHistoryEntry {
  QString description;
  qint64 credits = 1;
  // Lower-cased kind of operation: the row's look reads `operation`, the filter `filterKind`.
  QString operation;
  QString filterKind;
  // Empty when the entry carries no date.
  QString date;
  bool operator==(const CreditHistoryEntry&) const = default;
};

enum class CreditRowLook { action, chart, question };

class CreditHistory {
 public:
  // An integer as it is, a whole number written with a decimal point as that number, any other
  // text through its integer; 1 when nothing readable comes out.
  static qint64 creditsOf(const Json& value);
  static CreditHistoryEntry read(const Json& entry);
  // Received documents, PDF notes and entries without a charge are not charges to list.
  static bool isListed(const Json& entry);
  // The listed entries, newest first; with none, the last charge when there was one.
  static QList<CreditHistoryEntry> listed(const QList<Json>& history, qint64 lastCost, const QString& lastLabel);
  static CreditRowLook look(const CreditHistoryEntry& entry);
  // The month's use against the plan, 0..1; empty without a plan.
  static double monthProgress(qint64 usedMonth, qint64 planTotal);
  // "1950 cr."
  static QString creditsText(qint64 credits);
  // "1 crédito", "2 créditos"
  static QString creditsInWords(qint64 credits);
};
