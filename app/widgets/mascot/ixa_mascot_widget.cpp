#include "widgets/mascot/ixa_mascot_widget.h"

#include "core/clock.h"
#include "mascot/ixa_3d_painter.h"
#include "mascot/mascot_renderer.h"
#include "services/context/business_context_service.h"
#include "services/session/profile_service.h"
#include "services/team/agent_eye_theme.h"
#include "widgets/mascot/ixa_mascot_actions_sheet.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QStyleHints>
#include <algorithm>

qint64 IxaMascotWidget::_lastUserTypingMs = 0;
int IxaMascotWidget::_userTypingCount = 0;
double IxaMascotWidget::_typingGazeX = 0;

namespace {
constexpr int kFrameMs = 16;
constexpr double kHaloTweenSec = 0.38;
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
    : QWidget(parent), _size(size), _animator(MascotAnimatorInputs{state}, _userTypingCount) {
  setAttribute(Qt::WA_TranslucentBackground);
  setMouseTracking(true);
  updateBoxSize();
  _meshEngine.updateLeafGeometry(_animator.leafClosing());
  _ticker.setTimerType(Qt::PreciseTimer);
  _ticker.setInterval(kFrameMs);
  connect(&_ticker, &QTimer::timeout, this, &IxaMascotWidget::tick);
  _sinceStart.start();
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
  update();
  if (_onStateSelected) _onStateSelected(state);
}

void IxaMascotWidget::setSheetLeafClosing(double closing) {
  _animator.setLeafOverride(std::clamp(closing, 0.0, 1.0));
  _meshEngine.updateLeafGeometry(_animator.leafClosing());
  update();
}

void IxaMascotWidget::toggleFacingBack() {
  _animator.setFacingBack(!_animator.facingBack());
  update();
}

void IxaMascotWidget::showActionsSelector(QWidget* context, MascotState current,
                                          std::function<void(MascotState)> onSelected) {
  IxaMascotActionsSheet::openPicker(context, current, std::move(onSelected));
}

void IxaMascotWidget::editInputs(const std::function<void(MascotAnimatorInputs&)>& edit) {
  MascotAnimatorInputs inputs = _animator.inputs();
  edit(inputs);
  _animator.setInputs(inputs);
  update();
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

void IxaMascotWidget::setAudioLevel(double level) { _audioLevel = std::clamp(level, 0.0, 1.0); }

void IxaMascotWidget::setCompact(bool compact) {
  _compact = compact;
  updateBoxSize();
  update();
}

void IxaMascotWidget::setInteractive(bool interactive) { _interactive = interactive; }

void IxaMascotWidget::setEyeColor(std::optional<quint32> argb) { _eyeColor = argb; }

void IxaMascotWidget::setEyeBrightness(std::optional<double> brightness) { _eyeBrightness = brightness; }

void IxaMascotWidget::setPortalBg(const QString& key) { _portalBg = key.trimmed(); }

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
}

void IxaMascotWidget::updateBoxSize() {
  const QSizeF box = _compact ? QSizeF(_size * 1.24, _size * 1.26) : QSizeF(_size * 1.16, _size * 1.12);
  setFixedSize(qRound(box.width()), qRound(box.height()));
}

QSizeF IxaMascotWidget::canvasSize() const { return mascotCanvasSize(_size, _compact); }

void IxaMascotWidget::tick() {
  const MascotTypingSignal typing{_lastUserTypingMs, _userTypingCount, _typingGazeX};
  if (_animator.tick(double(_sinceStart.nsecsElapsed()) / 1e9, Clock::instance().nowMs(), typing)) {
    _meshEngine.updateLeafGeometry(_animator.leafClosing());
  }
  update();
}

void IxaMascotWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (window() != _watchedWindow) {
    if (_watchedWindow) _watchedWindow->removeEventFilter(this);
    _watchedWindow = window();
    _watchedWindow->installEventFilter(this);
  }
  updateTicker();
}

void IxaMascotWidget::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  updateTicker();
}

bool IxaMascotWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _watchedWindow &&
      (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Hide || event->type() == QEvent::Show)) {
    // After the window has applied the change.
    QMetaObject::invokeMethod(this, &IxaMascotWidget::updateTicker, Qt::QueuedConnection);
  }
  return QWidget::eventFilter(watched, event);
}

void IxaMascotWidget::updateTicker() {
  const bool shown = isVisible() && window() && !(window()->windowState() & Qt::WindowMinimized);
  if (shown && !_ticker.isActive()) _ticker.start();
  if (!shown) _ticker.stop();
}

QColor IxaMascotWidget::haloTarget(bool speaking, bool withBadges) const {
  if (withBadges) return QColor::fromRgba(BusinessContextService::instance().floatingBadges().front().primaryArgb);
  const MascotState state = _animator.effectiveState();
  if (state == MascotState::warning) return QColor::fromRgba(0xFFFFAB40);
  if (speaking || state == MascotState::success) return QColor::fromRgba(0xFF2A9D5C);
  return QColor::fromRgba(_eyeColor.value_or(agentEyeColor().value_or(kDefaultEyeArgb)));
}

void IxaMascotWidget::paintEvent(QPaintEvent*) {
  const MascotAnimatorInputs& in = _animator.inputs();
  const MascotState state = _animator.effectiveState();
  const bool listening = in.isListening || state == MascotState::listening;
  const bool speaking = in.isSpeaking || state == MascotState::speaking;

  MascotPainterFields fields;
  fields.state = state;
  fields.time = _animator.time();
  fields.yaw = _animator.yaw();
  fields.pitch = _animator.pitch();
  fields.leafClosing = _animator.leafClosing();
  fields.isSpeaking = speaking;
  fields.isListening = listening;
  fields.audioLevel = _audioLevel;
  if (listening || speaking || in.isThinking) fields.badges = BusinessContextService::instance().floatingBadges();
  fields.compact = _compact;
  fields.portalBg = _portalBg.isEmpty() ? ProfileService::instance().getEffectivePortalBg() : _portalBg;
  fields.darkMode = ProfileService::instance().isDarkMode();
  fields.boopDisp = _animator.boopDisp();
  fields.boopTimer = _animator.boopTimer();
  fields.gazeX = _animator.gazeX();
  fields.gazeY = _animator.gazeY();
  fields.eyeColor = _eyeColor ? _eyeColor : agentEyeColor();
  fields.eyeBrightness = _eyeBrightness.value_or(agentEyeBrightness());
  fields.eyeExpression = agentEyeExpression();

  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool withBadges = !fields.badges.isEmpty();
  if (!_compact && fields.portalBg != QLatin1String("none") && ProfileService::instance().isDarkMode()) {
    const double factor = listening ? 1.08 : (speaking || withBadges ? 1.02 : 0.94);
    const double alpha = withBadges ? 0.34 : (listening ? 0.36 : (speaking ? 0.28 : 0.16));
    QColor target = haloTarget(speaking, withBadges);
    target.setAlphaF(float(alpha));
    const double now = _animator.time();
    _halo.retarget(_size * factor, target, now);
    const double shown = _halo.diameterAt(now);
    const QColor centre = _halo.colourAt(now);
    QColor rim = centre;
    rim.setAlpha(0);
    QRadialGradient gradient(rect().center(), shown / 2);
    gradient.setColorAt(0, centre);
    gradient.setColorAt(1, rim);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(QRectF(rect()).center(), shown / 2, shown / 2);
  }

  const QSizeF canvas = canvasSize();
  painter.translate((width() - canvas.width()) / 2, (height() - canvas.height()) / 2);
  const MascotFrameLayers layers{&_stageLayer, &_sceneryLayer, &_eyesLayer, &_glassesLayer, &_propsLayer};
  Ixa3DPainter(_meshEngine, fields, layers).paint(painter, canvas);
}

void IxaMascotWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  _animator.pointerMoved(at, size());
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
    update();
  }
}

void IxaMascotWidget::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  _animator.pointerLeft();
}

void IxaMascotWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  _pressAt = event->position();
  _longPressed = false;
  _animator.pressed();
  if (_interactive) _longPress.start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
  update();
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
