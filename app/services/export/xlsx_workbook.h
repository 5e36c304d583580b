#pragma once
// One answer card as a single-sheet workbook: a title block, the key figures, the chart series and
// the table, with amounts recognised as numbers in a soles format. A figure or cell written from a
// number (the card's CardItem::number and tableNumbers) holds that number, not its shown rounding. The parts are written as text
// and packed in our stored ZIP container; no spreadsheet library is involved.
#include "models/chat_message.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

class XlsxWorkbook {
 public:
  // The workbook's bytes; `issuedAt` is printed as the report's date. Always well-formed: text XML
  // cannot carry is dropped and a number that is not finite leaves its cell empty.
  static QByteArray build(const QString& establishmentName, const InsightCardModel& card,
                          const QString& companyName, const QDateTime& issuedAt);

  // Column letters of the 1-based column n: 1 A, 26 Z, 27 AA.
  static QString columnLetters(int n);
};
