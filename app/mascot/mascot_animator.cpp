#include "mascot/mascot_animator.h"

#include "mascot/ixa_action_meta.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// How long the gaze follows the caret after the last keystroke.
constexpr qint64 kTypingGazeMs = 1850;
constexpr double kSpringStiffness = 185;

// Eases `value` a `rate` of the way to `target`. Within 1e-4 (a hundredth of a pixel on the figure)
// it lands there: an exponential approach would otherwise change it on every tick for minutes, and
// everything drawn from the camera would never be drawn the same twice.
void easeToward(double& value, double target, double rate) {
  value += (target - value) * rate;
  if (std::abs(target - value) < 1e-4) value = target;
}
}  // namespace

MascotAnimator::MascotAnimator(const MascotAnimatorInputs& inputs, int typingCounter)
    : _inputs(inputs), _seenTypingCounter(typingCounter) {
  _leafClosing = getIxaActionMeta(effectiveState()).leafClosing;
}

MascotState MascotAnimator::effectiveState() const {
  return normalizeMascotState(_stateOverride.value_or(_inputs.state));
}

double MascotAnimator::leafTarget() const {
  return _leafOverride.value_or(getIxaActionMeta(effectiveState()).leafClosing);
}

bool MascotAnimator::tick(double elapsedSec, qint64 nowMs, const MascotTypingSignal& typing) {
  // A stalled frame must not throw the spring.
  const double dt = std::clamp(elapsedSec - _time, 0.001, 0.045);
  const double leafDelta = leafTarget() - _leafClosing;

  if (typing.counter != _seenTypingCounter) {
    _seenTypingCounter = typing.counter;
    _boopVel = std::clamp(_boopVel + 0.28, -2.5, 2.5);
  }
  _boopVel += (-kSpringStiffness * _boopDisp - 12.2 * _boopVel) * dt;
  _boopDisp = std::clamp(_boopDisp + _boopVel * dt, -0.26, 0.26);
  if (std::abs(_boopDisp) < 0.0005 && std::abs(_boopVel) < 0.002) _boopDisp = _boopVel = 0;
  _boopTimer = std::max(_boopTimer - dt, 0.0);
  if (!_dragging) _dragHold = std::max(_dragHold - dt, 0.0);

  double gx = 0, gy = 0;
  double turn = _facingBack ? std::numbers::pi : 0;
  double tilt = _facingBack ? 0.06 : 0.08;
  if (!_facingBack) {
    if (nowMs - typing.lastTypingMs < kTypingGazeMs) {
      gx = 0.062 * typing.gazeX;
      gy = 0.095;
      turn = 0.11 * typing.gazeX;
      tilt = 0.16;
    } else if (_hovering) {
      gx = 0.14 * _hoverYaw;
      gy = (_hoverPitch - 0.08) * 0.35;
      turn = _hoverYaw;
      tilt = _hoverPitch;
    }
  }

  _time = elapsedSec;
  easeToward(_gazeX, gx, 0.14);
  easeToward(_gazeY, gy, 0.14);
  const bool leafMoves = std::abs(leafDelta) > 0.002;
  if (leafMoves) _leafClosing += leafDelta * 0.068;
  if (!_dragging && _dragHold <= 0) {
    easeToward(_yaw, turn, 0.075);
    easeToward(_pitch, tilt, 0.075);
  }
  return leafMoves;
}

bool MascotAnimator::isSettled() const {
  constexpr double kRest = 1e-3;
  const double restYaw = _facingBack ? std::numbers::pi : 0;
  const double restPitch = _facingBack ? 0.06 : 0.08;
  // The spring's tail is slow enough for the calm cadence: with this much energy left it never
  // again stretches the figure by more than half a percent (about a pixel).
  constexpr double kCalmStretch = 0.005;
  // The leaf's last percent of travel moves its flaps by about a pixel in all.
  constexpr double kCalmLeafTravel = 0.01;
  const double springEnergy = kSpringStiffness * _boopDisp * _boopDisp + _boopVel * _boopVel;
  const bool springCalm = springEnergy <= kSpringStiffness * kCalmStretch * kCalmStretch;
  return !_hovering && !_dragging && _dragHold <= 0 && springCalm && _boopTimer <= 0 &&
         std::abs(leafTarget() - _leafClosing) <= kCalmLeafTravel && std::abs(_yaw - restYaw) < kRest &&
         std::abs(_pitch - restPitch) < kRest && std::abs(_gazeX) < kRest && std::abs(_gazeY) < kRest;
}

void MascotAnimator::setInputs(const MascotAnimatorInputs& inputs) {
  const MascotAnimatorInputs old = _inputs;
  _inputs = inputs;
  if (inputs.state != old.state) {
    _stateOverride.reset();
    _leafOverride.reset();
    triggerElasticBoop(-0.09, 0, 1.12);
  } else if (inputs.isListening != old.isListening || inputs.isSpeaking != old.isSpeaking ||
             inputs.isThinking != old.isThinking) {
    triggerElasticBoop(-0.06, 0, 0.85);
  }
}

void MascotAnimator::pointerMoved(QPointF local, QSizeF box) {
  const double nx = std::clamp(local.x() / std::max(box.width(), 1.0) * 2 - 1, -1.0, 1.0);
  const double ny = std::clamp(local.y() / std::max(box.height(), 1.0) * 2 - 1, -1.0, 1.0);
  _hovering = true;
  _hoverYaw = 0.28 * nx;
  _hoverPitch = std::clamp(0.18 * ny + 0.08, -0.22, 0.36);
}

void MascotAnimator::pointerLeft() {
  _hovering = false;
  _hoverYaw = 0;
  _hoverPitch = 0.08;
}

void MascotAnimator::pressed() { triggerElasticBoop(-0.18, 0.45, 1.65); }

void MascotAnimator::dragStarted() { _dragging = true; }

void MascotAnimator::dragMoved(double dx, double dy) {
  _yaw += dx * 0.014;
  _pitch = std::clamp(_pitch + dy * 0.01, -0.55, 0.75);
}

void MascotAnimator::dragEnded() {
  _dragging = false;
  _dragHold = 2.6;
}

void MascotAnimator::pickState(MascotState state) {
  _stateOverride = state;
  _leafOverride.reset();
}

void MascotAnimator::setLeafOverride(std::optional<double> closing) {
  _leafOverride = closing;
  if (closing) _leafClosing = *closing;
}

void MascotAnimator::setFacingBack(bool back) {
  _facingBack = back;
  _dragHold = 0;
}

void MascotAnimator::triggerElasticBoop(double displacement, double timer, double velocity) {
  _boopDisp = displacement;
  _boopVel = velocity;
  // A smaller kick never shortens a running tap reaction.
  if (timer > 0) _boopTimer = timer;
}
