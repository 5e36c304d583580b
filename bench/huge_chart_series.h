#pragma once
// The long series a server may send in one chart card: `count` points labelled "P0", "P1"…
#include "models/chat_message.h"

inline void giveHugeSeries(InsightCardModel& card, int count) {
  QList<double> points;
  QStringList labels;
  points.reserve(count);
  labels.reserve(count);
  for (int i = 0; i < count; ++i) {
    points.append(100 + (i * 7919) % 1000);
    labels.append(QStringLiteral("P%1").arg(i));
  }
  card.chartPoints = std::move(points);
  card.chartLabels = std::move(labels);
}
