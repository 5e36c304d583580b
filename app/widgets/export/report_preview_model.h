#pragma once
// What the report download preview shows of a card and a download, decided without a window.
#include "models/chat_message.h"
#include "models/export_result.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace ReportPreviewModel {

enum class Kind { image, pdf, excel };

// By the kind label, then the file name ("Ticket 80mm" with a .pdf file is a PDF).
Kind kindOf(const QString& kindLabel, const ExportResult& result);
QString badgeText(Kind kind);

// The summary when it says more than the title.
std::optional<QString> shownSummary(const std::optional<QString>& summaryText, const QString& title);

struct BarSegment {
  int weight = 1;
  QColor color;
};

struct LegendRow {
  QString name;
  QColor color;
  // "S/ 1,215.00 (75.0%)", grouped as the figure values beside it
  QString amountText;
  // Bar fill, 0.06 … 1.0 (0.1 when no point is above 0).
  double fill = 0;
};

struct Chart {
  // One a point while the points fit the bar; for a longer series, the listed points in series
  // order and one for all the others. Empty when the points add up to 0 or less.
  QList<BarSegment> segments;
  // The largest points, largest first, then the rest ("Otros"), as many as the report lists.
  QList<LegendRow> legend;
};

// None when the card has no chart points.
std::optional<Chart> chartOf(const InsightCardModel& card);

// The first eight table rows, each as its non-empty cells joined with " · ".
QStringList tableLines(const InsightCardModel& card);

// The figures shown, as many as the response panel shows; the rest is told as "+N más".
struct ShownFigures {
  qsizetype count = 0;
  // "+N más" when figures are left out, else empty.
  QString restText;
};
ShownFigures shownFigures(const InsightCardModel& card);

}  // namespace ReportPreviewModel
