#include "widgets/mascot/ixa_mascot_widget.h"

#include "core/clock.h"
#include "mascot/held_figure_frame.h"
#include "mascot/ixa_3d_painter.h"
#include "mascot/mascot_renderer.h"
#include "mascot/oled_eye_expression.h"
#include "mascot/painted_pieces.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/context/business_context_service.h"
#include "services/session/profile_service.h"
#include "services/team/agent_eye_theme.h"
#include "widgets/common/frame_clock.h"
#include "widgets/mascot/ixa_mascot_actions_sheet.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QStyleHints>
#include <algorithm>
#include <cstring>

qint64 IxaMascotWidget::_lastUserTypingMs = 0;
int IxaMascotWidget::_userTypingCount = 0;
double IxaMascotWidget::_typingGazeX = 0;

namespace {
constexpr double kHaloTweenSec = 0.38;

// What the figure's pose is drawn from, as the animator has it now.
MascotPainterFields poseFields(const MascotAnimator& animator) {
  MascotPainterFields fields;
  fields.state = animator.effectiveState();
  fields.time = animator.time();
  fields.yaw = animator.yaw();
  fields.pitch = animator.pitch();
  fields.leafClosing = animator.leafClosing();
  fields.boopDisp = animator.boopDisp();
  fields.boopTimer = animator.boopTimer();
  fields.gazeX = animator.gazeX();
  fields.gazeY = animator.gazeY();
  fields.localActionPending = IxaAgentService::hasPendingLocalAction;
  return fields;
}

// The pixels of `rect` in a 32-bit image as an image of its own over them, not a copy.
QImage pixelsWithin(QImage& image, const QRect& rect) {
  uchar* first = image.bits() + rect.top() * image.bytesPerLine() + rect.left() * 4;
  return QImage(first, rect.width(), rect.height(), image.bytesPerLine(), image.format());
}
QImage pixelsWithin(const QImage& image, const QRect& rect) {
  const uchar* first = image.constBits() + rect.top() * image.bytesPerLine() + rect.left() * 4;
  return QImage(first, rect.width(), rect.height(), image.bytesPerLine(), image.format());
}

}  // namespace

double IxaMascotWidget::HaloTween::progress(double now) const {
  return std::clamp((now - startedAt) / kHaloTweenSec, 0.0, 1.0);
}

double IxaMascotWidget::HaloTween::diameterAt(double now) const {
  return fromDiameter + (toDiameter - fromDiameter) * progress(now);
}

QColor IxaMascotWidget::HaloTween::colourAt(double now) const {
  const float k = float(progress(now));
  auto mix = [k](float a, float b) { return a + (b - a) * k; };
  return QColor::fromRgbF(mix(fromColour.redF(), toColour.redF()), mix(fromColour.greenF(), toColour.greenF()),
                          mix(fromColour.blueF(), toColour.blueF()), mix(fromColour.alphaF(), toColour.alphaF()));
}

void IxaMascotWidget::HaloTween::retarget(double diameter, const QColor& colour, double now) {
  if (startedAt < 0) {
    *this = {diameter, diameter, colour, colour, now};
  } else if (diameter != toDiameter || colour != toColour) {
    *this = {diameterAt(now), diameter, colourAt(now), colour, now};
  }
}

IxaMascotWidget::IxaMascotWidget(MascotState state, double size, QWidget* parent)
    : QWidget(parent), _size(size), _animator(MascotAnimatorInputs{state}, _userTypingCount),
      _frames(this, [this](const QRegion& changed) { repaintChanged(changed); }) {
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  updateBoxSize();
  _meshEngine.updateLeafGeometry(_animator.leafClosing());
  _startedAt = FrameClock::now();
  _longPress.setSingleShot(true);
  connect(&_longPress, &QTimer::timeout, this, [this] {
    if (!_interactive || !_pressAt) return;
    _longPressed = true;
    emit actionsSheetRequested();
  });
  connect(this, &IxaMascotWidget::actionsSheetRequested, this, [this] { IxaMascotActionsSheet::openOwn(this); });
}

void IxaMascotWidget::pickSheetState(MascotState state) {
  _animator.pickState(state);
  frameChanged();
  if (_onStateSelected) _onStateSelected(state);
}

void IxaMascotWidget::setSheetLeafClosing(double closing) {
  _animator.setLeafOverride(std::clamp(closing, 0.0, 1.0));
  frameChanged();
}

void IxaMascotWidget::toggleFacingBack() {
  _animator.setFacingBack(!_animator.facingBack());
  frameChanged();
}

void IxaMascotWidget::showActionsSelector(QWidget* context, MascotState current,
                                          std::function<void(MascotState)> onSelected) {
  IxaMascotActionsSheet::openPicker(context, current, std::move(onSelected));
}

void IxaMascotWidget::editInputs(const std::function<void(MascotAnimatorInputs&)>& edit) {
  MascotAnimatorInputs inputs = _animator.inputs();
  edit(inputs);
  // Views refresh from their state and set the same values again: nothing to draw then.
  if (inputs == _animator.inputs()) return;
  _animator.setInputs(inputs);
  frameChanged();
}

void IxaMascotWidget::setState(MascotState state) {
  editInputs([state](MascotAnimatorInputs& in) { in.state = state; });
}

void IxaMascotWidget::setSpeaking(bool speaking) {
  editInputs([speaking](MascotAnimatorInputs& in) { in.isSpeaking = speaking; });
}

void IxaMascotWidget::setListening(bool listening) {
  editInputs([listening](MascotAnimatorInputs& in) { in.isListening = listening; });
}

void IxaMascotWidget::setThinking(bool thinking) {
  editInputs([thinking](MascotAnimatorInputs& in) { in.isThinking = thinking; });
}

void IxaMascotWidget::setAudioLevel(double level) {
  const double clamped = std::clamp(level, 0.0, 1.0);
  if (clamped == _audioLevel) return;
  _audioLevel = clamped;
  frameChanged();
}

void IxaMascotWidget::setCompact(bool compact) {
  _compact = compact;
  updateBoxSize();
  frameChanged();
}

void IxaMascotWidget::setFigureSize(double size) {
  if (size == _size) return;
  _size = size;
  updateBoxSize();
  // What was kept was drawn at the old size.
  dropPictures();
  frameChanged();
}

void IxaMascotWidget::setInteractive(bool interactive) { _interactive = interactive; }

void IxaMascotWidget::setEyeColor(std::optional<quint32> argb) { _eyeColor = argb; frameChanged(); }

void IxaMascotWidget::setEyeBrightness(std::optional<double> brightness) { _eyeBrightness = brightness; frameChanged(); }

void IxaMascotWidget::setPortalBg(const QString& key) { _portalBg = key.trimmed(); frameChanged(); }

void IxaMascotWidget::setFigureFilter(FigureFilter filter) {
  _figureFilter = std::move(filter);
  frameChanged();
}

void IxaMascotWidget::setAgentEyeTheme(std::optional<quint32> argb, double brightness, const QString& eyeExpression) {
  AgentEyeTheme::set(argb ? std::optional<QColor>(QColor::fromRgba(*argb)) : std::nullopt, brightness, eyeExpression);
}

std::optional<quint32> IxaMascotWidget::agentEyeColor() {
  const std::optional<QColor> color = AgentEyeTheme::color();
  return color ? std::optional<quint32>(color->rgba()) : std::nullopt;
}

double IxaMascotWidget::agentEyeBrightness() { return AgentEyeTheme::brightness(); }
QString IxaMascotWidget::agentEyeExpression() { return AgentEyeTheme::expression(); }

void IxaMascotWidget::notifyUserTyping(const QString& text) {
  if (text.trimmed().isEmpty()) {
    _lastUserTypingMs = 0;
    _typingGazeX = 0;
    return;
  }
  _lastUserTypingMs = Clock::instance().nowMs();
  ++_userTypingCount;
  const double gaze = (double(text.size() % 36) / 36.0) * 2.0 - 1.0;
  _typingGazeX = std::clamp(gaze, -0.88, 0.88);
  // Every figure looks up at once.
  FrameClock::wakeAll();
}

void IxaMascotWidget::wakeClock() {
  if (isTicking()) _clock->wake();
}

void IxaMascotWidget::updateBoxSize() {
  const QSizeF box = mascotBoxSize(_size, _compact);
  setFixedSize(qRound(box.width()), qRound(box.height()));
}

QSizeF IxaMascotWidget::canvasSize() const { return mascotCanvasSize(_size, _compact); }

QString IxaMascotWidget::portalBg() const {
  return _portalBg.isEmpty() ? ProfileService::instance().getEffectivePortalBg() : _portalBg;
}

QRect IxaMascotWidget::canvasBox() const { return {0, 0, width(), qRound(canvasSize().height())}; }

bool IxaMascotWidget::isTicking() const { return _clock && _clock->isRunning() && _clock->isAttached(this); }

FrameClock::Pace IxaMascotWidget::tick() {
  _frames.showFinished();
  const MascotTypingSignal typing{_lastUserTypingMs, _userTypingCount, _typingGazeX};
  // Eased motions step once per frame: a tick after frames the clock slept through takes each
  // step, at the times between.
  const double from = _animator.time(), now = FrameClock::now() - _startedAt;
  const int steps = _clock->framesElapsed();
  const qint64 nowMs = Clock::instance().nowMs();
  for (int step = 1; step <= steps; ++step) _animator.tick(from + (now - from) * step / steps, nowMs, typing);
  // Wholly under opaque views (the response panel's card) nothing is drawn, and nothing asks what
  // covers it to repaint; uncovered, the view paints a frame of the moment at once.
  followCover();
  if ((visibleRegion() - _coveredAbove).isEmpty()) {
    if (!std::exchange(_covered, true)) dropPictures();
    return FrameClock::Pace::restFrames;
  }
  if (std::exchange(_covered, false)) _repaintWhole = _figureMoved = true;
  // While nothing eases and the figure is at rest, its own loops (bob, blink, drifting motes) are
  // drawn as often as they move far enough: on the clock's calm, rest or still frames while slow,
  // on every frame while fast. Every eased motion still steps on every tick; it is drawn on every
  // tick too, except that a reaction's spring settling on its own skips a tick where it moves little.
  const MascotAnimatorInputs& in = _animator.inputs();
  if (!_animator.isSettled() || in.isSpeaking || in.isListening || in.isThinking) {
    if (_animator.easesAlone()) {
      MascotAnimator ahead = _animator;
      ahead.tick(now + FrameClock::kFrameMs / 1000.0, nowMs + FrameClock::kFrameMs, typing);
      if (!_calmPacing.drawsEasingFrame(poseFields(ahead), canvasSize())) return FrameClock::Pace::everyFrame;
    }
    frameChanged();
    return FrameClock::Pace::everyFrame;
  }
  MascotPainterFields paced = poseFields(_animator);
  paced.compact = _compact;
  paced.portalBg = portalBg();
  const CalmFramePacing::Tick atRest = _calmPacing.atRest(paced, canvasSize(), _clock->schedule());
  // The pacing noted the figure's frame itself, at its time on the frames it looks at.
  if (atRest.figureDraws) _figureMoved = true;
  if (atRest.draws) requestFrame();
  return atRest.pace;
}

void IxaMascotWidget::followCover() {
  const QRegion covered = WidgetBackdrop::coveredAbove(this);
  if (covered == _coveredAbove) return;
  // The frames so far left the figure undrawn where it shows now.
  if (!(_coveredAbove - covered).isEmpty()) {
    _frames.drop();
    _keptFigure.reset();
  }
  _coveredAbove = covered;
  _figureMoved = true;
  // Under the views laid over it the view shows what lies behind: the frames no longer say there.
  update();
}

void IxaMascotWidget::frameChanged() {
  if (isTicking()) {
    _calmPacing.drew(poseFields(_animator));
    _figureMoved = true;
    requestFrame();
  } else if (!window()->isMinimized()) {
    // A minimised window still takes repaints; coming back it repaints and shows the state then.
    update();
  }
}

void IxaMascotWidget::requestFrame() {
  wakeClock();
  _frames.request([this]() -> PooledFrames::Draw {
    FrameRequest request = frameRequest();
    request.piecesOnly = !std::exchange(_figureMoved, false);
    return [this, request = std::move(request)](QImage& target) { return drawFrame(request, target); };
  });
}

void IxaMascotWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  _clock = FrameClock::attachShown(this, _clock, [this] { return tick(); });
  _backdrop.invalidate();
}

void IxaMascotWidget::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (_clock) _clock->detach(this);
  // Hidden (or minimised), the view keeps no pictures; shown again, it draws them anew.
  dropPictures();
  _coveredAbove = QRegion();
}

void IxaMascotWidget::dropPictures() {
  _frames.drop();
  _backdrop.drop();
  _backdropWithHalos.drop();
  _stageLayer.dropKept();
  _sceneryLayer.dropKept();
  _keptFigure.reset();
}

void IxaMascotWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // What lies behind may look different now.
  if (WidgetBackdrop::changesBehind(event)) {
    _backdrop.invalidate();
    frameChanged();
  }
}

QColor IxaMascotWidget::haloTarget(bool speaking, bool withBadges) const {
  if (withBadges) return QColor::fromRgba(BusinessContextService::instance().floatingBadges().front().primaryArgb);
  const MascotState state = _animator.effectiveState();
  if (state == MascotState::warning) return QColor::fromRgba(0xFFFFAB40);
  if (speaking || state == MascotState::success) return QColor::fromRgba(0xFF2A9D5C);
  return QColor::fromRgba(_eyeColor.value_or(agentEyeColor().value_or(kDefaultEyeArgb)));
}

IxaMascotWidget::FrameRequest IxaMascotWidget::frameRequest() {
  const MascotAnimatorInputs& in = _animator.inputs();
  const MascotState state = _animator.effectiveState();
  const bool listening = in.isListening || state == MascotState::listening;
  const bool speaking = in.isSpeaking || state == MascotState::speaking;

  FrameRequest request;
  request.fields = poseFields(_animator);
  MascotPainterFields& fields = request.fields;
  fields.isSpeaking = speaking;
  fields.isListening = listening;
  fields.audioLevel = _audioLevel;
  if (listening || speaking || in.isThinking) fields.badges = BusinessContextService::instance().floatingBadges();
  fields.compact = _compact;
  fields.portalBg = portalBg();
  fields.darkMode = ProfileService::instance().isDarkMode();
  fields.eyeColor = _eyeColor ? _eyeColor : agentEyeColor();
  fields.eyeBrightness = _eyeBrightness.value_or(agentEyeBrightness());
  fields.eyeExpression = agentEyeExpression();

  // The page behind changes with the theme.
  if (fields.darkMode != _backdropDark) {
    _backdropDark = fields.darkMode;
    _backdrop.invalidate();
  }
  request.backdrop = _backdrop.image(this);
  setAttribute(Qt::WA_OpaquePaintEvent, _backdrop.opaque());

  const bool withBadges = !fields.badges.isEmpty();
  if (!_compact && fields.portalBg != QLatin1String("none") && fields.darkMode) {
    const double factor = listening ? 1.08 : (speaking || withBadges ? 1.02 : 0.94);
    const double alpha = withBadges ? 0.34 : (listening ? 0.36 : (speaking ? 0.28 : 0.16));
    QColor target = haloTarget(speaking, withBadges);
    target.setAlphaF(float(alpha));
    const double now = _animator.time();
    _halo.retarget(_size * factor, target, now);
    const QRect behindCanvas = canvasBox();
    request.halo = Halo{QRectF(behindCanvas).center(), behindCanvas.center(), _halo.diameterAt(now) / 2,
                        _halo.colourAt(now)};
  }
  const QSizeF canvas = canvasSize();
  request.canvas = canvas;
  request.canvasAt = QPointF((width() - canvas.width()) / 2, 0);
  request.figureFilter = _figureFilter;
  if (!_coveredAbove.isEmpty()) {
    // Whole device pixels, rounded outwards: every one that shows any of the view.
    const double ratio = request.backdrop.devicePixelRatio();
    QRegion shown;
    for (const QRect& part : QRegion(rect()) - _coveredAbove) {
      shown += QRectF(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio).toAlignedRect();
    }
    request.shown = shown;
  }
  return request;
}

QByteArray IxaMascotWidget::haloInputs(const Halo& halo) {
  // Exactly what the drawing is made from: the colour as the gradient reads it.
  const QRgba64 colour = halo.colour.rgba64();
  QByteArray inputs;
  RepeatDrawingCache::appendValues(inputs, {halo.centre.x(), halo.centre.y(), double(halo.gradientCentre.x()),
                                            double(halo.gradientCentre.y()), halo.radius, double(colour.red()),
                                            double(colour.green()), double(colour.blue()), double(colour.alpha()),
                                            double(halo.colour.spec())});
  return inputs;
}

void IxaMascotWidget::setHaloBrush(QPainter& painter, const Halo& halo) {
  QColor rim = halo.colour;
  rim.setAlpha(0);
  QRadialGradient gradient(halo.gradientCentre, halo.radius);
  gradient.setColorAt(0, halo.colour);
  gradient.setColorAt(1, rim);
  painter.setPen(Qt::NoPen);
  painter.setBrush(gradient);
}

const QImage& IxaMascotWidget::backdropWithHalos(const FrameRequest& request) {
  const Halo& halo = *request.halo;
  const QImage& backdrop = request.backdrop;
  const MascotFrame frame{request.fields, request.canvas, computeMascotFramePose(request.fields), {}};
  QByteArray inputs = haloInputs(halo) + VolumetricStageLayer::haloInputs(frame);
  const qint64 picture = backdrop.cacheKey();
  inputs.append(reinterpret_cast<const char*>(&picture), sizeof picture);
  RepeatDrawingCache::appendValues(inputs, {request.canvasAt.x(), request.canvasAt.y()});
  return _backdropWithHalos.drawn(inputs, backdrop, &backdrop, [&](QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    setHaloBrush(painter, halo);
    painter.drawEllipse(halo.centre, halo.radius, halo.radius);
    painter.translate(request.canvasAt);
    _stageLayer.paintHalo(painter, frame);
  });
}

IxaMascotWidget::PiecesApart IxaMascotWidget::piecesApart(const FrameRequest& request) {
  const MascotPainterFields& fields = request.fields;
  // A scene's pieces move under the figure, and a prop's under the marks it wears: drawn with it.
  if (!CalmFramePacing::piecesMoveApart(fields.state)) return {};
  const bool props = HolographicPropsLayer::movesAlone(fields);
  if (!props && HolographicPropsLayer::fastestPieceSpeed(fields.state) > 0) return {};
  // A filter puts the figure over what lies behind in its own way: the stage goes with it.
  return {!request.figureFilter && VolumetricStageLayer::hasMovingPieces(fields), props};
}

std::optional<QRegion> IxaMascotWidget::drawFrame(const FrameRequest& request, QImage& target) {
  // While the figure holds still and only the pieces around it move, they are drawn around a
  // picture of the rest: a frame then touches only where they were and are.
  const PiecesApart apart = piecesApart(request);
  if (request.piecesOnly && apart.any()) {
    if (std::optional<QRegion> changed = drawPiecesOverKept(request, apart, target)) return changed;
  }
  const QImage& backdrop = request.backdrop;
  if (target.size() != backdrop.size()) target = QImage(backdrop.size(), QImage::Format_ARGB32_Premultiplied);
  target.setDevicePixelRatio(backdrop.devicePixelRatio());
  if (std::abs(_meshEngine.leafClosingBuilt() - request.fields.leafClosing) > 1e-9) {
    _meshEngine.updateLeafGeometry(request.fields.leafClosing);
  }
  drawFigure(request, apart, target);
  std::optional<PiecesDrawn> drawn;
  if (apart.any()) {
    keepFigure(request, apart, target);
    const MascotFrame frame = movingPiecesFrame(request, request.fields);
    drawn = PiecesDrawn{0, movingPiecesArea(target, request, apart, frame)};
    if (apart.props) drawPropPieces(target, request, frame);
  }
  if (request.figureFilter) request.figureFilter(target, backdrop);
  if (_keptFigure) {
    if (drawn) drawn->image = target.cacheKey();
    _keptFigure->older = std::exchange(_keptFigure->last, drawn);
  }
  return std::nullopt;
}

void IxaMascotWidget::drawFigure(const FrameRequest& request, const PiecesApart& apart, QImage& target) {
  // The halos hold still under the frames at rest: they are kept drawn over the backdrop, which
  // each frame starts from, and are drawn again only when they or what lies behind change.
  const bool halosKept = request.halo && !request.figureFilter;
  _stageLayer.setHaloKeptBelow(halosKept);
  // The stage's still part and the figure go to pictures of their own, kept for the frames
  // where only the pieces move; the stage's pieces are drawn between them.
  if (apart.stage) {
    if (!_keptFigure || _keptFigure->under.size() != target.size() || _keptFigure->over.isNull()) {
      _keptFigure.emplace();
      _keptFigure->under = QImage(target.size(), QImage::Format_ARGB32_Premultiplied);
      _keptFigure->over = QImage(target.size(), QImage::Format_ARGB32_Premultiplied);
    }
    _keptFigure->under.setDevicePixelRatio(target.devicePixelRatio());
    _keptFigure->over.setDevicePixelRatio(target.devicePixelRatio());
    _keptFigure->over.fill(Qt::transparent);
  }
  QImage& under = apart.stage ? _keptFigure->under : target;
  if (request.figureFilter) {
    under.fill(Qt::transparent);
  } else {
    const QImage& start = halosKept ? backdropWithHalos(request) : request.backdrop;
    std::memcpy(under.bits(), start.constBits(), size_t(start.sizeInBytes()));
  }
  QPainter painter(&under);
  painter.setRenderHint(QPainter::Antialiasing);
  if (request.halo) {
    const Halo& halo = *request.halo;
    // Set here, so the layers after it find the painter the same whether the halo was kept or drawn.
    setHaloBrush(painter, halo);
    // A filtered figure draws it each frame.
    if (!halosKept) painter.drawEllipse(halo.centre, halo.radius, halo.radius);
  }
  painter.translate(request.canvasAt);
  const MascotFrameLayer* props = apart.props ? &_propsLayer.stillPass() : &_propsLayer;
  if (!apart.stage) {
    const MascotFrameLayers layers{&_stageLayer, &_sceneryLayer, &_eyesLayer, &_glassesLayer, props};
    Ixa3DPainter(_meshEngine, request.fields, layers).paint(painter, request.canvas, request.shown);
    return;
  }
  const MascotFrame frame{request.fields, request.canvas, computeMascotFramePose(request.fields), {}};
  _stageLayer.paintUnder(painter, frame);
  painter.end();
  QPainter over(&_keptFigure->over);
  over.setRenderHint(QPainter::Antialiasing);
  if (request.halo) setHaloBrush(over, *request.halo);
  over.translate(request.canvasAt);
  const MascotFrameLayers layers{&_stageLayer.overPass(), &_sceneryLayer, &_eyesLayer, &_glassesLayer, props};
  Ixa3DPainter(_meshEngine, request.fields, layers).paint(over, request.canvas, request.shown);
  over.end();
  const MascotFrame pieces = movingPiecesFrame(request, request.fields);
  HeldFigureFrame::compose(target, target.rect(), under, _keptFigure->over,
                           [&](QImage& image) { drawStagePieces(image, request, pieces); });
}

void IxaMascotWidget::keepFigure(const FrameRequest& request, const PiecesApart& apart, const QImage& target) {
  if (!apart.stage) {
    // The whole frame as drawn lies under the prop's pieces.
    if (!_keptFigure || _keptFigure->under.size() != target.size() || !_keptFigure->over.isNull()) {
      _keptFigure.emplace();
      _keptFigure->under = target.copy();
    } else {
      std::memcpy(_keptFigure->under.bits(), target.constBits(), size_t(target.sizeInBytes()));
    }
    _keptFigure->under.setDevicePixelRatio(target.devicePixelRatio());
  }
  KeptFigure& kept = *_keptFigure;
  // The frames drawn before hold another figure.
  kept.last.reset();
  kept.apart = apart;
  kept.fields = request.fields;
  kept.backdrop = request.backdrop.cacheKey();
  kept.halo = request.halo ? haloInputs(*request.halo) : QByteArray();
  kept.canvasAt = request.canvasAt;
}

std::optional<QRegion> IxaMascotWidget::drawPiecesOverKept(const FrameRequest& request, const PiecesApart& apart,
                                                           QImage& target) {
  if (!_keptFigure) return std::nullopt;
  KeptFigure& kept = *_keptFigure;
  MascotPainterFields figure = kept.fields;
  figure.time = request.fields.time;
  const QByteArray halo = request.halo ? haloInputs(*request.halo) : QByteArray();
  if (!(figure == request.fields) || !(kept.apart == apart) || kept.backdrop != request.backdrop.cacheKey() ||
      kept.halo != halo || kept.canvasAt != request.canvasAt || kept.under.size() != request.backdrop.size()) {
    return std::nullopt;
  }
  const bool sameSize = target.size() == kept.under.size();
  // The image still holds the frame drawn into it two frames ago when nothing touched it since.
  const bool holdsOlder = kept.older && kept.older->image == target.cacheKey() && sameSize;
  if (!sameSize) target = QImage(kept.under.size(), QImage::Format_ARGB32_Premultiplied);
  target.setDevicePixelRatio(kept.under.devicePixelRatio());
  const MascotFrame frame = movingPiecesFrame(request, kept.fields);
  const QRegion pieces = movingPiecesArea(target, request, apart, frame);
  // Where the pieces were and will be, what lies under them; a filter makes them whole pixels
  // over what lies behind there again. An image holding an older frame (the figure before it was
  // last drawn) differs from the last one only where the pool saw them differ: there it takes
  // the last frame's own pixels, filtered already.
  QRegion restored(target.rect());
  if (holdsOlder) {
    restored = kept.older->pieces | pieces;
  } else if (sameSize && kept.last) {
    restored = kept.last->pieces | pieces;
    const QImage& last = _frames.lastDrawn();
    if (last.size() == target.size() && last.format() == target.format()) {
      HeldFigureFrame::compose(target, _frames.staleInTarget() - restored, last, QImage(), {});
    } else {
      restored |= _frames.staleInTarget();
    }
  }
  HeldFigureFrame::compose(target, restored, kept.under, kept.over,
                           [&](QImage& image) { drawStagePieces(image, request, frame); });
  if (apart.props) drawPropPieces(target, request, frame);
  if (request.figureFilter) {
    for (const QRect& rect : restored) {
      QImage figurePart = pixelsWithin(target, rect);
      request.figureFilter(figurePart, pixelsWithin(request.backdrop, rect));
    }
  }
  const QRegion changed = kept.last ? kept.last->pieces | pieces : QRegion(target.rect());
  kept.older = std::exchange(kept.last, PiecesDrawn{target.cacheKey(), pieces});
  return changed;
}

MascotFrame IxaMascotWidget::movingPiecesFrame(const FrameRequest& request, const MascotPainterFields& figure) {
  // Worn pieces stay on the figure as it was drawn, and the stage at its lift; the pieces' own
  // motion runs on the request's time.
  MascotFramePose values = computeMascotFramePose(figure);
  values.animTime = computeMascotFramePose(request.fields).animTime;
  return MascotFrame{request.fields, request.canvas, values, resolvedOledExpression(request.fields)};
}

QRegion IxaMascotWidget::movingPiecesArea(const QImage& target, const FrameRequest& request, const PiecesApart& apart,
                                          const MascotFrame& frame) {
  // Many flakes share boxes: a screen update of many small rectangles costs more than the pixels
  // it spares.
  constexpr int kMostRects = 24;
  PaintedPieces painted(target.size(), target.devicePixelRatio(), target.logicalDpiX());
  if (apart.stage) {
    // The stage's pieces tell their boxes for less than drawing them on the measuring device costs.
    const std::vector<QRectF> bounds = VolumetricStageLayer::movingPiecesBounds(frame);
    QPainter painter(&painted);
    painter.setPen(Qt::NoPen);
    painter.translate(request.canvasAt);
    painter.drawRects(bounds.data(), int(bounds.size()));
  }
  if (apart.props) drawPropPieces(painted, request, frame);
  return painted.area(kMostRects);
}

void IxaMascotWidget::drawStagePieces(QPaintDevice& device, const FrameRequest& request, const MascotFrame& frame) {
  QPainter painter(&device);
  painter.translate(request.canvasAt);
  _stageLayer.paintMoving(painter, frame);
}

void IxaMascotWidget::drawPropPieces(QPaintDevice& device, const FrameRequest& request, const MascotFrame& frame) {
  QPainter painter(&device);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(request.canvasAt);
  _propsLayer.paintMoving(painter, frame);
}

IxaMascotWidget::~IxaMascotWidget() = default;

void IxaMascotWidget::paintEvent(QPaintEvent*) {
  // Without frames coming (a picture taken of a view not shown) or before the first, drawn now.
  const QImage& frame = _frames.frame();
  if (!isTicking() || frame.isNull() || frame.size() != (QSizeF(size()) * devicePixelRatioF()).toSize()) {
    _frames.drawNow([this, request = frameRequest()](QImage& target) { return drawFrame(request, target); });
    // This repaint may not cover the view, nor be the screen's: the next frame can no longer be
    // compared with what shows.
    _repaintWhole = true;
  }
  QPainter painter(this);
  if (_coveredAbove.isEmpty()) {
    paintDevicePixels(painter, frame, _backdrop.opaque());
    return;
  }
  paintDevicePixels(painter, frame, _backdrop.opaque(), QRegion(rect()) - _coveredAbove);
  paintDevicePixels(painter, _backdrop.image(this), _backdrop.opaque(), _coveredAbove);
}

void IxaMascotWidget::repaintChanged(const QRegion& changed) {
  if (std::exchange(_repaintWhole, false)) {
    update(QRegion(rect()) - _coveredAbove);
    return;
  }
  // Device pixels to the view's, rounded outwards.
  const double ratio = _frames.frame().devicePixelRatio();
  QRegion view;
  for (const QRect& rect : changed) {
    view += QRectF(QPointF(rect.topLeft()) / ratio, QSizeF(rect.size()) / ratio).toAlignedRect();
  }
  update(view - _coveredAbove);
}

void IxaMascotWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  _animator.pointerMoved(at, canvasBox().size());
  wakeClock();
  if (!_pressAt || _compact) return;
  if (!_animator.dragging() &&
      (at - *_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
    _longPress.stop();
    _animator.dragStarted();
    _lastDragAt = at;
  }
  if (_animator.dragging()) {
    const QPointF delta = at - _lastDragAt;
    _lastDragAt = at;
    _animator.dragMoved(delta.x(), delta.y());
    frameChanged();
  }
}

void IxaMascotWidget::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  _animator.pointerLeft();
  wakeClock();
}

void IxaMascotWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  _pressAt = event->position();
  _longPressed = false;
  _animator.pressed();
  if (_interactive) _longPress.start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
  frameChanged();
}

void IxaMascotWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !_pressAt) return;
  _pressAt.reset();
  _longPress.stop();
  if (_animator.dragging()) {
    _animator.dragEnded();
    return;
  }
  if (_longPressed) return;
  if (_onTap) {
    _onTap();
  } else if (_interactive) {
    emit actionsSheetRequested();
  }
}
