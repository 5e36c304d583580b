#pragma once
// Small builders shared by the chart suites (the assistant fixture brings the text printer).
#include "assistant/assistant_fixture.h"
#include "models/chat_message.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cmath>

inline QString u(const char* text) { return QString::fromUtf8(text); }

inline QStringList texts(std::initializer_list<const char*> items) {
  QStringList list;
  for (const char* item : items) list.append(QString::fromUtf8(item));
  return list;
}

inline InsightCardModel chartCard(const QString& id, const QString& title, QList<double> points = {},
                                  QStringList labels = {}) {
  InsightCardModel card;
  card.id = id;
  card.title = title;
  card.type = CardType::chart;
  if (!points.isEmpty()) card.chartPoints = points;
  if (!labels.isEmpty()) card.chartLabels = labels;
  return card;
}

// Compares two series of doubles within 0.005 (two-decimal results).
inline ::testing::AssertionResult nearSeries(const QList<double>& actual, const QList<double>& expected) {
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure() << "size " << actual.size() << " instead of " << expected.size();
  }
  for (qsizetype i = 0; i < actual.size(); ++i) {
    if (std::abs(actual[i] - expected[i]) > 0.005) {
      return ::testing::AssertionFailure() << "at " << i << ": " << actual[i] << " instead of " << expected[i];
    }
  }
  return ::testing::AssertionSuccess();
}
