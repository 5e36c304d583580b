/*
 * Decides the panel's size limits, body and toolbar from the window size, the manual panel name,
 * the card and the message. Nothing is stored, so the same input can be asked again on each layout
 * pass.
 */
#include "widgets/panel/panel_frame_rules.h"

#include "widgets/charts/chart_panel_state.h"
#include "widgets/panel/card_predicates.h"

#include <algorithm>

namespace PanelFrameRules {

double maxWidth(double windowWidth) {
  // A 400 wide window gives 372 and a 300 wide one gives 280. Just below 840 the limit is 390,
  // then it steps up to 430.
  if (windowWidth >= 840) return 430;
  return std::clamp(windowWidth - 28, 280.0, 390.0);
}

bool isTall(const std::optional<QString>& manualPanel, const InsightCardModel* card, const ChatMessage* message) {
  if (manualPanel) return true;
  if (!card) return false;
  return card->voucherData || card->customerData || (card->chartPoints && !card->chartPoints->isEmpty()) ||
         CardPredicates::isInteractiveActionFlow(*card, message);
}

double maxHeight(double windowHeight, const std::optional<QString>& manualPanel, const InsightCardModel* card,
                 const ChatMessage* message) {
  // For a window 800 high, the tall limit is 496, the conversational one 430 (432 clamped) and the
  // plain one 384. The tall test comes first and wins over the conversational one.
  if (isTall(manualPanel, card, message)) return std::clamp(0.62 * windowHeight, 300.0, 520.0);
  if (CardPredicates::isGeneralConversationalCard(card, message)) return std::clamp(0.54 * windowHeight, 250.0, 430.0);
  return std::clamp(0.48 * windowHeight, 240.0, 390.0);
}

Body body(const std::optional<QString>& manualPanel, const InsightCardModel* card, const ChatMessage* message) {
  // An empty optional compares unequal here. Any other panel name falls through to the card and
  // message tests, although isTall counts it as tall.
  if (manualPanel == QStringLiteral("actions")) return Body::operationsHub;
  if (card) return Body::card;
  if (message && message->sender == MessageSender::ixa && !message->text.trimmed().isEmpty()) {
    return Body::conversational;
  }
  return Body::placeholder;
}

bool showsToolbar(const InsightCardModel& card, const ChatMessage* message) {
  return !CardPredicates::isInteractiveActionFlow(card, message) &&
         !CardPredicates::isGeneralConversationalCard(&card, message);
}

InsightCardModel activeExportCard(const InsightCardModel& card, const ChartPanelState& chart) {
  const ChartSeriesChoice choice =
      chart.seriesFor(card, card.chartLabels.value_or(QStringList()), card.chartPoints.value_or(QList<double>()));
  const ChartDimension& entry = choice.active();
  const InsightCardModel& base = choice.shownCard;
  InsightCardModel::Changes changes;
  // An empty series keeps the base card's own, so the export does not lose its points or labels.
  changes.chartPoints = entry.points.isEmpty() ? base.chartPoints : std::optional(entry.points);
  changes.chartLabels = entry.labels.isEmpty() ? base.chartLabels : std::optional(entry.labels);
  changes.chartKind = chart.chartStyle;
  return base.copyWith(changes);
}

}  // namespace PanelFrameRules
