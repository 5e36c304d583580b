#include "models/chat_message.h"

#include "core/clock.h"

#include <algorithm>

InsightCardModel InsightCardModel::copyWith(const Changes& changes) const {
  InsightCardModel copy = *this;
  if (changes.id) copy.id = *changes.id;
  if (changes.title) copy.title = *changes.title;
  if (changes.subtitle) copy.subtitle = changes.subtitle;
  if (changes.chartPoints) copy.chartPoints = changes.chartPoints;
  if (changes.chartLabels) copy.chartLabels = changes.chartLabels;
  if (changes.chartRest) copy.chartRest = *changes.chartRest;
  if (changes.chartKind) copy.chartKind = changes.chartKind;
  if (changes.customerData) copy.customerData = changes.customerData;
  return copy;
}

QString ChatMessage::voiceText() const {
  if (spokenText && !spokenText->trimmed().isEmpty()) return *spokenText;
  return text;
}

QString ChatMessage::freshId() {
  // Two messages of one millisecond (a question and its local answer) would otherwise share an id,
  // and a press on one would reach the other.
  static qint64 last = 0;
  last = std::max(last + 1, Clock::instance().nowMs());
  return QString::number(last);
}
