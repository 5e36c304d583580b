/*
 * Drives one number towards 1 or 0 through a QVariantAnimation and reports changes by signal. Both
 * directions go through runTo, which stops the current run and continues from the value reached.
 */
#include "widgets/panel/panel_animation.h"

#include "widgets/panel/dynamic_environment_cards.h"

#include <QVariantAnimation>
#include <cmath>

PanelAnimation::PanelAnimation(int forwardMs, int reverseMs, double initialValue, QObject* parent)
    : QObject(parent), _forwardMs(forwardMs), _reverseMs(reverseMs), _value(initialValue), _run(new QVariantAnimation(this)) {
  connect(_run, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    _value = value.toDouble();
    emit valueChanged(_value);
  });
}

void PanelAnimation::forward() {
  _reversing = false;
  runTo(1.0, _forwardMs);
}

void PanelAnimation::reverse() {
  _reversing = true;
  runTo(0.0, _reverseMs);
}

void PanelAnimation::setValue(double value) {
  // Stopped first, or a run under way would overwrite the new value on its next tick.
  _run->stop();
  _value = value;
  emit valueChanged(_value);
}

void PanelAnimation::runTo(double target, int fullDurationMs) {
  _run->stop();
  // A run from part way takes its share of the full duration.
  const int duration = int(std::lround(std::abs(target - _value) * fullDurationMs));
  // From 0.25 to 1 with 200 ms in full, the run lasts 150 ms. An instant jump emits once, and not
  // at all when the value is already there.
  if (DynamicEnvironmentCards::animationsInstant() || duration <= 0) {
    if (_value != target) {
      _value = target;
      emit valueChanged(_value);
    }
    return;
  }
  _run->setStartValue(_value);
  _run->setEndValue(target);
  _run->setDuration(duration);
  _run->start();
}
