#pragma once
// The per-frame animation of one mascot view, without the view: time, camera, leaf closing, the
// squash-and-stretch spring, gaze, hover and drag. The view feeds it ticks and pointer input and
// paints from its values; tests drive it on a fixed clock.
#include "models/mascot_records.h"

#include <QPointF>
#include <QSizeF>
#include <optional>

// What the view's configuration says, as far as the animation cares.
struct MascotAnimatorInputs {
  MascotState state = MascotState::idle;
  bool isSpeaking = false;
  bool isListening = false;
  bool isThinking = false;
  bool operator==(const MascotAnimatorInputs&) const = default;
};

// The shared typing notices every mascot follows.
struct MascotTypingSignal {
  qint64 lastTypingMs = 0;
  int counter = 0;
  double gazeX = 0;
};

class MascotAnimator {
 public:
  MascotAnimator(const MascotAnimatorInputs& inputs, int typingCounter);

  // `state` with a pick from the own sheet in place, normalised.
  MascotState effectiveState() const;

  // One frame: `elapsedSec` since the ticker started, `nowMs` the wall clock. True when the
  // leaf's closing amount moved, so its mesh must be rebuilt.
  bool tick(double elapsedSec, qint64 nowMs, const MascotTypingSignal& typing);

  // A new configuration: a state change drops the sheet's pick and kicks the spring; a change of
  // the speaking, listening or thinking flags gives a smaller kick.
  void setInputs(const MascotAnimatorInputs& inputs);
  const MascotAnimatorInputs& inputs() const { return _inputs; }

  void pointerMoved(QPointF local, QSizeF box);
  void pointerLeft();
  void pressed();
  void dragStarted();
  void dragMoved(double dx, double dy);
  void dragEnded();

  // Picks from the own sheet.
  void pickState(MascotState state);
  // A value also puts the leaf there at once, without easing.
  void setLeafOverride(std::optional<double> closing);
  std::optional<double> leafOverride() const { return _leafOverride; }
  // Turns at once, even right after a drag.
  void setFacingBack(bool back);

  void triggerElasticBoop(double displacement, double timer, double velocity);

  double time() const { return _time; }
  double yaw() const { return _yaw; }
  double pitch() const { return _pitch; }
  double leafClosing() const { return _leafClosing; }
  double boopDisp() const { return _boopDisp; }
  double boopVel() const { return _boopVel; }
  double boopTimer() const { return _boopTimer; }
  double gazeX() const { return _gazeX; }
  double gazeY() const { return _gazeY; }
  double hoverYaw() const { return _hoverYaw; }
  double hoverPitch() const { return _hoverPitch; }
  // Nothing eases visibly: no tap, drag, hover or typing gaze, the camera and the gaze at rest, the
  // spring and the leaf at rest or in their last sub-pixel motion. Only slow motion is left: the
  // figure's own loops (bob, blink, waves) and those tails.
  bool isSettled() const;
  // Only the reaction's spring eases, on its own: no speech, listening or thinking, no hover, drag
  // or tap.
  bool easesAlone() const {
    return !_inputs.isSpeaking && !_inputs.isListening && !_inputs.isThinking && !_hovering && !_dragging &&
           _boopTimer <= 0;
  }
  bool hovering() const { return _hovering; }
  bool dragging() const { return _dragging; }
  bool facingBack() const { return _facingBack; }

 private:
  double leafTarget() const;

  MascotAnimatorInputs _inputs;
  double _time = 0;
  double _yaw = 0;
  double _pitch = 0.08;
  double _leafClosing = 0;
  std::optional<double> _leafOverride{};
  std::optional<MascotState> _stateOverride{};
  bool _dragging = false;
  double _dragHold = 0;
  bool _facingBack = false;
  double _boopDisp = 0;
  double _boopVel = 0;
  double _boopTimer = 0;
  double _gazeX = 0;
  double _gazeY = 0;
  double _hoverYaw = 0;
  double _hoverPitch = 0.08;
  bool _hovering = false;
  int _seenTypingCounter = 0;
};
