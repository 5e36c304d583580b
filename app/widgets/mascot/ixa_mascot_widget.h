#pragma once
// The animated 3D mascot. Its window's frame clock (running only while the view is visible and the
// window not minimised) advances the animation; each frame is drawn once, in device pixels, over a
// picture of what lies behind the view, and painted as one unscaled image, so the widgets behind
// it never repaint for it.
#include "mascot/background_scenery_layer.h"
#include "mascot/calm_frame_pacing.h"
#include "mascot/ixa_3d_mesh_engine.h"
#include "mascot/kept_picture.h"
#include "mascot/mascot_animator.h"
#include "mascot/oled_eyes_layer.h"
#include "mascot/props/executive_glasses_layer.h"
#include "mascot/props/holographic_props_layer.h"
#include "mascot/repeat_drawing_cache.h"
#include "mascot/volumetric_stage_layer.h"
#include "models/mascot_records.h"
#include "widgets/common/frame_clock.h"
#include "widgets/common/pooled_frames.h"
#include "widgets/common/widget_backdrop.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class IxaMascotWidget : public QWidget {
  Q_OBJECT

 public:
  IxaMascotWidget(MascotState state, double size, QWidget* parent = nullptr);
  ~IxaMascotWidget() override;

  MascotState state() const { return _animator.inputs().state; }
  void setState(MascotState state);
  void setSpeaking(bool speaking);
  void setListening(bool listening);
  void setThinking(bool thinking);
  // Microphone level 0..1.
  void setAudioLevel(double level);
  // Overlay form: no halo, no drag, no soft glows; a larger box around the same figure.
  void setCompact(bool compact);
  // The figure at another size, its box with it; the animation carries on.
  void setFigureSize(double size);
  double figureSize() const { return _size; }
  // A long press opens the own action sheet, and so does a tap without an `onTap`.
  void setInteractive(bool interactive);
  // Per-view eye colour (ARGB) and brightness; none falls back to the global eye theme.
  void setEyeColor(std::optional<quint32> argb);
  void setEyeBrightness(std::optional<double> brightness);
  // Stage theme key; empty means the profile's effective stage.
  void setPortalBg(const QString& key);
  // Takes the figure of each frame, drawn alone on transparent pixels, and puts it over what lies
  // behind (premultiplied, the same size) in its own way. It runs on the thread that draws the
  // frame and touches nothing else.
  using FigureFilter = std::function<void(QImage& figure, const QImage& behind)>;
  void setFigureFilter(FigureFilter filter);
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
  bool isTicking() const;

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
  void changeEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // The halo behind the figure, in view coordinates.
  struct Halo {
    QPointF centre;
    QPoint gradientCentre;
    double radius = 0;
    QColor colour;
  };
  // Everything a frame is drawn from, taken on the UI thread.
  struct FrameRequest {
    MascotPainterFields fields;
    QImage backdrop;
    std::optional<Halo> halo;
    QSizeF canvas;
    QPointF canvasAt;
    FigureFilter figureFilter;
    // The device pixels that show, when views laid over the view cover the rest: the figure's
    // body is drawn only there.
    std::optional<QRegion> shown;
    // Only the pieces moving over the figure changed since the last frame asked for.
    bool piecesOnly = false;
  };
  // Which moving pieces a frame draws apart from the figure, around it as last drawn: the stage's
  // under it, the prop's over it.
  struct PiecesApart {
    bool stage = false;
    bool props = false;
    bool any() const { return stage || props; }
    bool operator==(const PiecesApart&) const = default;
  };
  // A frame that shows the kept figure with the moving pieces around it in `pieces` (device
  // pixels), in the image of cache key `image`.
  struct PiecesDrawn {
    qint64 image = 0;
    QRegion pieces;
  };
  // The last frame drawn with its moving pieces apart: what lies under them (the whole frame
  // without them, or, with the stage's apart, the backdrop with the still stage) and what lies
  // over the stage's (the shadow, the figure before its filter where it has one and what it
  // wears, on clear pixels), and what it was drawn from, so a frame where only they move draws
  // them between and over these; and the last two frames drawn, where they show it.
  struct KeptFigure {
    QImage under;
    QImage over;
    PiecesApart apart;
    MascotPainterFields fields;
    qint64 backdrop = 0;
    QByteArray halo;
    QPointF canvasAt;
    std::optional<PiecesDrawn> last;
    std::optional<PiecesDrawn> older;
  };

  // Lets go of the frames and the pictures kept between them; the next frame draws them anew.
  void dropPictures();
  // Repaints where a finished frame differs from the one shown before.
  void repaintChanged(const QRegion& changed);
  // One frame of the clock; tells the pace the figure needs.
  FrameClock::Pace tick();
  // Takes the part of the view that views marked as covering lie over; repaints it when it changed.
  void followCover();
  // Input that may set the figure moving: a sleeping clock ticks again at once.
  void wakeClock();
  // The animation or an input moved: a new frame is drawn and then painted.
  void frameChanged();
  // Asks for a frame: the whole figure's when it moved since the last one started, else only the
  // pieces moving over it.
  void requestFrame();
  FrameRequest frameRequest();
  // Draws a frame in device pixels over the backdrop; touches only the engine, the layers and the
  // kept figure. Returns where it differs from the frame drawn before, where known.
  std::optional<QRegion> drawFrame(const FrameRequest& request, QImage& target);
  static PiecesApart piecesApart(const FrameRequest& request);
  // Draws the figure anew; with the stage's pieces apart, as kept layers with the pieces between.
  void drawFigure(const FrameRequest& request, const PiecesApart& apart, QImage& target);
  // Keeps what a frame just drawn anew was drawn from, its layers given or taken from `target`.
  void keepFigure(const FrameRequest& request, const PiecesApart& apart, const QImage& target);
  // Draws the pieces moving around the figure at the request's time around the kept figure,
  // touching only where they were in the image and are now; returns where the frame differs
  // from the one drawn before, or none when no figure is kept for what the request draws.
  std::optional<QRegion> drawPiecesOverKept(const FrameRequest& request, const PiecesApart& apart, QImage& target);
  // The moving pieces at the request's time, around the figure posed as `figure` has it.
  static MascotFrame movingPiecesFrame(const FrameRequest& request, const MascotPainterFields& figure);
  // The device pixels of `target` the moving pieces of `frame` cover.
  QRegion movingPiecesArea(const QImage& target, const FrameRequest& request, const PiecesApart& apart,
                           const MascotFrame& frame);
  // The stage's moving pieces drawn under the kept figure, and the prop's drawn over it.
  void drawStagePieces(QPaintDevice& device, const FrameRequest& request, const MascotFrame& frame);
  void drawPropPieces(QPaintDevice& device, const FrameRequest& request, const MascotFrame& frame);
  // The backdrop with the view's halo and the stage's drawn over it, kept while they hold.
  const QImage& backdropWithHalos(const FrameRequest& request);
  // What the halo is drawn from, exactly, and its pen and brush set on `painter`.
  static QByteArray haloInputs(const Halo& halo);
  static void setHaloBrush(QPainter& painter, const Halo& halo);

  // Applies a configuration change, with the spring kick it brings.
  void editInputs(const std::function<void(MascotAnimatorInputs&)>& edit);
  void updateBoxSize();
  QSizeF canvasSize() const;
  // The stage theme key in effect: the view's own, else the profile's.
  QString portalBg() const;
  // The part of the view the canvas covers, without the floor's room below it.
  QRect canvasBox() const;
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
  FigureFilter _figureFilter{};

  Ixa3DMeshEngine _meshEngine;
  MascotAnimator _animator;
  CalmFramePacing _calmPacing;
  VolumetricStageLayer _stageLayer;
  BackgroundSceneryLayer _sceneryLayer;
  OledEyesLayer _eyesLayer;
  ExecutiveGlassesLayer _glassesLayer;
  HolographicPropsLayer _propsLayer;
  // Both halos kept over the backdrop, with what they are drawn from; a filtered figure draws its
  // halo each frame.
  KeptPicture _backdropWithHalos;
  QPointer<FrameClock> _clock;
  // When the figure was made, on the clocks' time line: its motions count from there.
  double _startedAt = 0;
  QTimer _longPress;
  WidgetBackdrop _backdrop;
  bool _backdropDark = false;
  // A frame was drawn for a repaint here: the next one repaints the whole view.
  bool _repaintWhole = true;
  // The figure moved since the last frame started: the next draws it anew.
  bool _figureMoved = true;
  // An opaque view covered the whole view on the last tick.
  bool _covered = false;
  // Where views marked as covering lie over the view: it shows what lies behind there, and its
  // frames repaint none of it.
  QRegion _coveredAbove;
  // Touched only where frames are drawn; none while hidden.
  std::optional<KeptFigure> _keptFigure;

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

  // Last: destroyed first, it waits for a frame still reading the members above.
  PooledFrames _frames;

  static qint64 _lastUserTypingMs;
  static int _userTypingCount;
  static double _typingGazeX;
};
