/*
 * Decides what the download preview shows, as plain values without widgets: the kind of file, the
 * summary, the chart's segments and legend, the figures and the table lines. The functions keep no
 * state and work from their arguments, so chartOf can run on a worker with a copy of the card.
 * Chart colours come from one helper, keyed by name and index, which keeps strip and legend in
 * step.
 */
#include "widgets/export/report_preview_model.h"

#include "core/chart_series.h"
#include "core/json.h"
#include "core/written_number.h"
#include "services/export/report_export_service.h"

#include <algorithm>
#include <cmath>

namespace ReportPreviewModel {
namespace {

constexpr int kTableLines = 8;
// As many figures as the response panel shows: a card of thousands would build a widget each.
constexpr qsizetype kShownFigures = 12;
// Points the bar shows apart: each keeps its 1.5-pixel gap and a pixel of its own in the widest
// bar, about 390 pixels.
constexpr qsizetype kBarPoints = 150;

QColor chartColor(const QString& name, int index) {
  return QColor::fromRgba(ReportExportService::resolveVibrantChartColor(name, index));
}

}  // namespace

// Image is tested before PDF, and label and file name count equally: a label "PDF" with a file
// ending in .png is an image. Whatever matches neither is Excel.
Kind kindOf(const QString& kindLabel, const ExportResult& result) {
  const QString label = kindLabel.toUpper();
  const QString file = result.fileName.toLower();
  if (label.contains(QLatin1String("IMAGEN")) || label.contains(QLatin1String("PNG")) || file.endsWith(QLatin1String(".png"))) {
    return Kind::image;
  }
  if (label.contains(QLatin1String("PDF")) || file.endsWith(QLatin1String(".pdf"))) return Kind::pdf;
  return Kind::excel;
}

QString badgeText(Kind kind) {
  switch (kind) {
    case Kind::image:
      return QStringLiteral("IMAGEN HD");
    case Kind::pdf:
      return QStringLiteral("PDF");
    case Kind::excel:
      break;
  }
  return QStringLiteral("Excel");
}

std::optional<QString> shownSummary(const std::optional<QString>& summaryText, const QString& title) {
  if (!summaryText || summaryText->trimmed().isEmpty()) return std::nullopt;
  // The comparison ignores case and outer spaces, but the summary is returned as it came,
  // untrimmed.
  if (summaryText->trimmed().toLower() == title.trimmed().toLower()) return std::nullopt;
  return summaryText;
}

std::optional<Chart> chartOf(const InsightCardModel& card) {
  if (!card.chartPoints || card.chartPoints->isEmpty()) return std::nullopt;
  const QList<double>& points = *card.chartPoints;
  // Labels may be absent or fewer than the points; value(i) then yields an empty string, and
  // pointName still gets the index.
  const QStringList labels = card.chartLabels.value_or(QStringList());
  double total = 0;
  for (double point : points) total += point;
  // max_element needs at least one point, which the check at the top guarantees.
  const double max = *std::max_element(points.begin(), points.end());
  // The strip and the legend colour a point by the same key, so a swatch matches its segment.
  const auto colorOf = [&](qsizetype i) { return chartColor(ChartSeries::pointName(labels.value(i), i), int(i)); };

  Chart chart;
  const QList<qsizetype> listed = ChartSeries::listed(points, card.chartRest, ChartSeries::kListed);
  if (total > 0 && points.size() <= kBarPoints) {
    for (qsizetype i = 0; i < points.size(); ++i) {
      // The clamp matters for tiny and negative points: 150 and -50 add up to 100, giving 1500 and
      // -500, which become 1000 and 1.
      const int weight = std::clamp(int(std::lround(points[i] / total * 1000)), 1, 1000);
      chart.segments.append({weight, colorOf(i)});
    }
  } else if (total > 0) {
    // A longer series shows the points the legend lists, in series order, and one segment for the
    // others together, each with its share of the whole series.
    const QList<qint64> shares = ChartSeries::pointTenths(points);
    QList<qsizetype> shown = listed;
    std::sort(shown.begin(), shown.end());
    // Counts down from the whole, 1000 tenths of a percent: shown shares of 400, 250 and 50 leave
    // 300 for the others. The unclamped share is subtracted, so raising a share of 0 to 1 takes
    // nothing from the rest.
    qint64 others = 1000;
    for (const qsizetype i : shown) {
      chart.segments.append({int(std::clamp<qint64>(shares[i], 1, 1000)), colorOf(i)});
      others -= shares[i];
    }
    if (others > 0) chart.segments.append({int(others), chartColor(QStringLiteral("Otros"), int(points.size() - 1))});
  }
  // Indexed by place in the legend, unlike the shares above, which go by position in the series.
  const QList<qint64> tenths = ChartSeries::shareTenths(points, listed);
  for (qsizetype place = 0; place < listed.size(); ++place) {
    const qsizetype i = listed[place];
    LegendRow row;
    row.name = ChartSeries::pointName(labels.value(i), i);
    row.color = colorOf(i);
    row.amountText = WrittenNumber::money(points[i]) + QStringLiteral(" (") + ChartSeries::shareText(tenths[place]) + u')';
    // Measured against the largest point, not the total: with a maximum of 1200, 900 fills 0.75,
    // and 12 would fill 0.01 but is raised to 0.06.
    row.fill = max > 0 ? std::clamp(points[i] / max, 0.06, 1.0) : 0.1;
    chart.legend.append(row);
  }
  return chart;
}

ShownFigures shownFigures(const InsightCardModel& card) {
  // With 15 items the count is 12 and the text "+3 más"; with 12 or fewer the text is empty.
  const qsizetype count = std::min<qsizetype>(card.items.size(), kShownFigures);
  const qsizetype rest = card.items.size() - count;
  return {count, rest > 0 ? QStringLiteral("+%1 más").arg(rest) : QString()};
}

QStringList tableLines(const InsightCardModel& card) {
  QStringList lines;
  if (!card.tableRows) return lines;
  for (const Json& row : card.tableRows->mid(0, kTableLines)) {
    QStringList columns = card.tableColumns.value_or(QStringList());
    // Without card columns each row supplies its own keys, so rows may differ in their cells.
    if (columns.isEmpty() && row.is_object()) {
      for (auto it = row.begin(); it != row.end(); ++it) columns << QString::fromStdString(it.key());
    }
    QStringList cells;
    for (const QString& column : columns) {
      const Json* cell = row.is_object() ? JsonValues::firstPresent(row, {column.toUtf8().constData()}) : nullptr;
      const QString text = cell ? JsonValues::textForm(*cell).trimmed() : QString();
      if (!text.isEmpty()) cells << text;
    }
    // Added even when no cell had text, so a row that is not an object becomes an empty line.
    lines << cells.join(QStringLiteral(" · "));
  }
  return lines;
}

}  // namespace ReportPreviewModel
