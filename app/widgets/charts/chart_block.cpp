#include "widgets/charts/chart_block.h"

#include <QVBoxLayout>

ChartBlock::ChartBlock(const InsightCardModel& card, bool isDark, const QStringList& labels, const QList<double>& points,
                       ChartPanelState* state, QWidget* parent)
    : QWidget(parent), _card(card), _isDark(isDark), _labels(labels), _points(points), _state(state),
      _layout(new QVBoxLayout(this)) {
  _layout->setContentsMargins(0, 0, 0, 0);
  if (_state) connect(_state, &ChartPanelState::changed, this, &ChartBlock::rebuild);
  rebuild();
}

bool ChartBlock::isEmptyChart() const { return _empty; }

void ChartBlock::rebuild() {
  _empty = !_state || _state->seriesFor(_card, _labels, _points).active().points.isEmpty();
  if (_empty) setFixedSize(0, 0);
}
