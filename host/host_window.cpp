#include "host/host_window.h"

#include "host/colour_key_layer.h"
#include "host/compositor.h"
#include "host/host_identity.h"
#include "host/team_chat_tray.h"
#include "host/window_channel_handler.h"
#include "host/window_geometry.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QWindowStateChangeEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {
constexpr int kMinimizeBurstMs = 250;

QRect scaledRect(const QRect& rect, double factor) {
  return QRect(int(rect.x() * factor), int(rect.y() * factor), int(rect.width() * factor), int(rect.height() * factor));
}
}  // namespace

HostWindow::HostWindow() : _savedNormalRect(WindowGeometry::kInitialNormalFrame), _compositorRunning(compositorRunning) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  setWindowIcon(HostIdentity::logo());
  _tray = new TeamChatTray(windowIcon(), this);
  connect(_tray, &TeamChatTray::clicked, this, &HostWindow::onTrayClicked);
  _keyLayer = new ColourKeyLayer(this);
  // Applied from the paint that changed it: the shape goes out just ahead of its picture, and no
  // posted call wakes the window once more on every frame of the figure.
  connect(_keyLayer, &ColourKeyLayer::shapeChanged, this, [this](const QRegion& shape) {
    if (_isFloating && !_translucent) setShape(shape);
  });
}

HostWindow::~HostWindow() = default;

bool HostWindow::createNativeWindow(const QString& title, QPoint origin, QSize size) {
  setWindowTitle(title);
  move(origin);
  resize(size);
  winId();
  return hasNativeWindow();
}

bool HostWindow::hasNativeWindow() const { return testAttribute(Qt::WA_WState_Created) && windowHandle(); }

void HostWindow::setupWindowChannel(BinaryMessenger& messenger) {
  _windowChannel = std::make_unique<WindowChannel>(messenger);
  _windowChannel->setMethodCallHandler([this](const MethodCall& call, const WindowChannel::ReplyHandler& reply) {
    reply(handleWindowChannelCall(call, *this));
  });
}

void HostWindow::setRootView(QWidget* view) {
  if (_rootView == view)
    return;
  if (_rootView)
    _rootView->deleteLater();
  _rootView = view;
  if (!view)
    return;
  layout()->addWidget(view);
  if (_firstFrameSeen) {
    show();
    return;
  }
  // Drawn once control is back: the application may still be filling the view it handed over.
  QTimer::singleShot(0, this, &HostWindow::drawFirstFrame);
}

void HostWindow::drawFirstFrame() {
  if (_firstFrameSeen || !_rootView) return;
  // The window stays hidden until its first frame is drawn, so it never maps empty: the frame is
  // drawn off screen (every view lays itself out and paints once), then the window shows it.
  const double ratio = devicePixelRatioF();
  QImage frame((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  frame.setDevicePixelRatio(ratio);
  render(&frame);
  _firstFrameSeen = true;
  show();
  emit firstFrameDrawn();
}

double HostWindow::scale() const { return screen() ? screen()->devicePixelRatio() : 1.0; }

QRect HostWindow::physicalWorkArea() const {
  QScreen* monitor = screen() ? screen() : QGuiApplication::primaryScreen();
  return scaledRect(monitor ? monitor->availableGeometry() : QRect(), scale());
}

void HostWindow::applyWindowMode(const QString& mode, int width, int height) {
  if (!hasNativeWindow()) return;
  const double factor = scale();
  const QRect work = physicalWorkArea();
  if (mode == QStringLiteral("normal")) {
    if (!_isFloating) return;
    _isFloating = false;
    _keyLayer->stop();
    setShape({});
    setTranslucent(false);
    setWindowFlags(Qt::Window);
    _savedNormalRect = WindowGeometry::restoredNormalFrame(_savedNormalRect, work, factor);
    setGeometry(scaledRect(_savedNormalRect, 1.0 / factor));
    show();
    return;
  }
  if (!_isFloating) {
    if (isMaximized()) showNormal();
    _savedNormalRect = scaledRect(geometry(), factor);
    _isFloating = true;
  }
  // Set before the flags, which make the native window anew with it.
  setTranslucent(_compositorRunning && _compositorRunning());
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setGeometry(scaledRect(WindowGeometry::floatingFrame(work, factor, width, height), 1.0 / factor));
  show();
  _keyLayer->start(_translucent ? ColourKeyLayer::Cut::transparency : ColourKeyLayer::Cut::shape);
}

void HostWindow::setTranslucent(bool translucent) {
  // The native window and its backing store are made for one kind of pixels: made again with
  // the new kind, else a window turned translucent shows nothing under a compositor.
  if (translucent != _translucent && hasNativeWindow()) destroy();
  _translucent = translucent;
  setAttribute(Qt::WA_TranslucentBackground, translucent);
  setAttribute(Qt::WA_NoSystemBackground, translucent);
  if (translucent) setShape({});
}

void HostWindow::setShape(const QRegion& shape) {
  // Set on the native window alone: a widget's own mask would also keep its painting inside the
  // old shape, and what grows past it (a wider box, a prop held out) would never be drawn or seen.
  if (QWindow* native = windowHandle()) native->setMask(shape);
}

QRegion HostWindow::shape() const { return windowHandle() ? windowHandle()->mask() : QRegion(); }

void HostWindow::startDrag() {
  if (QWindow* native = windowHandle()) native->startSystemMove();
}

void HostWindow::setAlwaysOnTop(bool enabled) {
  setWindowFlag(Qt::WindowStaysOnTopHint, enabled);
  show();
}

void HostWindow::minimizeWindow() {
  _minimizeRequested = true;
  showMinimized();
}

void HostWindow::focusWindow() {
  raise();
  activateWindow();
  // The view takes the keyboard unless one of its own fields already has it.
  if (_rootView && !_rootView->isAncestorOf(QApplication::focusWidget())) _rootView->setFocus(Qt::ActiveWindowFocusReason);
}

void HostWindow::showTeamChatTrayNotification(int groupId, const QString& title, const QString& body) {
  if (!hasNativeWindow()) return;
  _lastNotificationGroupId = groupId;
  _tray->show(title, body);
  if (!isActiveWindow()) QApplication::alert(this);
}

void HostWindow::bringForward() {
  if (isMinimized()) showNormal();
  if (_isFloating) applyWindowMode(QStringLiteral("normal"), 1280, 800);
  raise();
  activateWindow();
}

void HostWindow::onTrayClicked() {
  bringForward();
  if (_windowChannel && _lastNotificationGroupId > 0)
    _windowChannel->invokeMethod(QStringLiteral("onTeamNotificationTapped"),
                                 ChannelValue::Map{{QStringLiteral("groupId"), _lastNotificationGroupId}});
}

void HostWindow::changeEvent(QEvent* event) {
  const bool minimizedNow = event->type() == QEvent::WindowStateChange && isMinimized() &&
                           !(static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized);
  // A minimise the application asked for holds until the window is back.
  if (event->type() == QEvent::WindowStateChange && !isMinimized()) _minimizeRequested = false;
  if (minimizedNow && !_minimizeRequested && !_isFloating && _windowChannel) {
    // The widget and its native window may each report one minimise: every report is undone, and
    // the application hears of it once.
    if (!std::exchange(_undoingMinimize, true)) {
      _windowChannel->invokeMethod(QStringLiteral("onMinimizeToFloating"), true);
      QTimer::singleShot(kMinimizeBurstMs, this, [this] { _undoingMinimize = false; });
    }
    // The application floats instead; the window stays on screen.
    QTimer::singleShot(0, this, [this] { setWindowState(windowState() & ~Qt::WindowMinimized); });
  }
  QWidget::changeEvent(event);
}

void HostWindow::closeEvent(QCloseEvent* event) {
  _tray->remove();
  QWidget::closeEvent(event);
}
