#pragma once
// Small builders shared by the chart suites (the assistant fixture brings the text printer).
#include "assistant/assistant_fixture.h"
#include "models/chat_message.h"
#include "support/hang_bound.h"
#include "widgets/charts/chart_panel_state.h"

#include <QList>
#include <QSignalSpy>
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

// What `state` shows for `card` once a long series, chosen on a worker, has come with its change.
inline ChartSeriesChoice chosenSeries(ChartPanelState& state, const InsightCardModel& card, const QStringList& labels,
                                      const QList<double>& points) {
  QSignalSpy changed(&state, &ChartPanelState::changed);
  ChartSeriesChoice choice = state.seriesFor(card, labels, points);
  while (state.choosing()) {
    // Only a guard against a hang.
    if (!changed.wait(kHangBoundMs)) {
      ADD_FAILURE() << "no series came";
      break;
    }
    choice = state.seriesFor(card, labels, points);
  }
  return choice;
}
