#pragma once
// The animated 3D mascot. A 60 Hz ticker (running only while the view is visible and its window
// not minimised) advances the animation and repaints the view's own rectangle; every paint draws
// a fresh frame of the engine with the flat eyes and the brand badges.
#include "mascot/background_scenery_layer.h"
#include "mascot/ixa_3d_mesh_engine.h"
#include "mascot/mascot_animator.h"
#include "mascot/oled_eyes_layer.h"
#include "mascot/props/executive_glasses_layer.h"
#include "mascot/props/holographic_props_layer.h"
#include "mascot/volumetric_stage_layer.h"
#include "models/mascot_records.h"

#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class IxaMascotWidget : public QWidget {
  Q_OBJECT

 public:
  IxaMascotWidget(MascotState state, double size, QWidget* parent = nullptr);

  MascotState state() const { return _animator.inputs().state; }
  void setState(MascotState state);
  void setSpeaking(bool speaking);
  void setListening(bool listening);
  void setThinking(bool thinking);
  // Microphone level 0..1.
  void setAudioLevel(double level);
  // Overlay form: no halo, no drag, no soft glows; a larger box around the same figure.
  void setCompact(bool compact);
  // A long press opens the own action sheet, and so does a tap without an `onTap`.
  void setInteractive(bool interactive);
  // Per-view eye colour (ARGB) and brightness; none falls back to the global eye theme.
  void setEyeColor(std::optional<quint32> argb);
  void setEyeBrightness(std::optional<double> brightness);
  // Stage theme key; empty means the profile's effective stage.
  void setPortalBg(const QString& key);
  void setOnTap(std::function<void()> onTap) { _onTap = std::move(onTap); }
  void setOnStateSelected(std::function<void(MascotState)> onStateSelected) {
    _onStateSelected = std::move(onStateSelected);
  }

  const MascotAnimator& animator() const { return _animator; }

  // The own sheet's actions: show a row's state at once (the leaf eases to its closing) and
  // report it to `onStateSelected`; put the leaf shield at `closing` at once; turn round.
  void pickSheetState(MascotState state);
  void setSheetLeafClosing(double closing);
  void toggleFacingBack();

  // Opens the action picker over `context`'s window; it reports one pick and closes.
  static void showActionsSelector(QWidget* context, MascotState current, std::function<void(MascotState)> onSelected);
  bool isTicking() const { return _ticker.isActive(); }

  // Global eye theme (the company's, kept in AgentEyeTheme), read by every mascot on its next frame.
  // Brightness is kept to 0.5..2.0; a blank expression leaves the expression as it was.
  static void setAgentEyeTheme(std::optional<quint32> argb, double brightness, const QString& eyeExpression = {});
  static std::optional<quint32> agentEyeColor();
  static double agentEyeBrightness();
  static QString agentEyeExpression();

  // Records that the user typed `text`, so the figure can look towards the typing for a while.
  static void notifyUserTyping(const QString& text);
  static qint64 lastUserTypingMs() { return _lastUserTypingMs; }
  static int userTypingCount() { return _userTypingCount; }
  // -0.88 (left) … 0.88 (right).
  static double typingGazeX() { return _typingGazeX; }

 signals:
  // The own action sheet was asked for (a long press, or a tap without an `onTap`); the view
  // opens it.
  void actionsSheetRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void tick();
  void updateTicker();
  // Applies a configuration change, with the spring kick it brings.
  void editInputs(const std::function<void(MascotAnimatorInputs&)>& edit);
  void updateBoxSize();
  QSizeF canvasSize() const;
  QColor haloTarget(bool speaking, bool withBadges) const;

  double _size;
  bool _compact = false;
  bool _interactive = false;
  double _audioLevel = 0;
  std::optional<quint32> _eyeColor{};
  std::optional<double> _eyeBrightness{};
  QString _portalBg{};
  std::function<void()> _onTap{};
  std::function<void(MascotState)> _onStateSelected{};

  Ixa3DMeshEngine _meshEngine;
  MascotAnimator _animator;
  VolumetricStageLayer _stageLayer;
  BackgroundSceneryLayer _sceneryLayer;
  OledEyesLayer _eyesLayer;
  ExecutiveGlassesLayer _glassesLayer;
  HolographicPropsLayer _propsLayer;
  QTimer _ticker;
  QElapsedTimer _sinceStart;
  QTimer _longPress;
  QPointer<QWidget> _watchedWindow;

  // Press tracking: a tap, a long press or a drag.
  std::optional<QPointF> _pressAt{};
  QPointF _lastDragAt{};
  bool _longPressed = false;

  // The halo eases to new sizes and colours over 380 ms.
  struct HaloTween {
    double fromDiameter = 0, toDiameter = 0;
    QColor fromColour{}, toColour{};
    double startedAt = -1;
    double progress(double now) const;
    double diameterAt(double now) const;
    QColor colourAt(double now) const;
    // Starts a new ease from where the halo stands when the target changes.
    void retarget(double diameter, const QColor& colour, double now);
  } _halo{};

  static qint64 _lastUserTypingMs;
  static int _userTypingCount;
  static double _typingGazeX;
};
