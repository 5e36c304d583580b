#include "models/chat_message.h"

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
