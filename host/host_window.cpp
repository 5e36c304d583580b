#include "host/host_window.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

HostWindow::HostWindow() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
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
  _windowChannel->setMethodCallHandler(
      [this](const MethodCall& call, const WindowChannel::ReplyHandler& reply) { handleWindowChannelCall(call, reply); });
}

// The window methods arrive with their own handlers; until then every known or unknown name is
// "not implemented", and nothing at all is done without a native window.
void HostWindow::handleWindowChannelCall(const MethodCall&, const WindowChannel::ReplyHandler& reply) {
  if (!hasNativeWindow()) {
    reply(ChannelReply::success(false));
    return;
  }
  reply(ChannelReply::notImplemented());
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
  // Any widget of this window may paint first: a root view covered by its children never does.
  if (!_firstFrameSeen) qApp->installEventFilter(this);
  show();
}

bool HostWindow::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!_firstFrameSeen && event->type() == QEvent::Paint && widget && widget->window() == this) {
    _firstFrameSeen = true;
    qApp->removeEventFilter(this);
    // Announced once the paint has finished, not from inside it.
    QTimer::singleShot(0, this, &HostWindow::firstFrameDrawn);
  }
  return QWidget::eventFilter(watched, event);
}
