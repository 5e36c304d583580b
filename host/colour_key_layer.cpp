#include "host/colour_key_layer.h"

#include "host/colour_key.h"

#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

ColourKeyLayer::ColourKeyLayer(QWidget* window) : QWidget(window) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  hide();
  window->installEventFilter(this);
}

void ColourKeyLayer::start(Cut cut) {
  _cut = cut;
  _shape = QRegion();
  setGeometry(parentWidget()->rect());
  raise();
  show();
  // Everything below repaints with it, so the first look covers the whole window.
  update();
}

void ColourKeyLayer::stop() {
  hide();
  _shape = QRegion();
}

bool ColourKeyLayer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  // A view put in later would lie over this layer.
  if (watched == parentWidget() && event->type() == QEvent::ChildAdded) raise();
  return QWidget::eventFilter(watched, event);
}

void ColourKeyLayer::paintEvent(QPaintEvent* event) {
  // The pixels the widgets below have just painted: the window's backing store, or the picture
  // a grab of the window paints into.
  QPainter painter(this);
  QPaintDevice* device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
  if (!device || device->devType() != QInternal::Image) return;
  auto& pixels = *static_cast<QImage*>(device);
  const QTransform toDevice = painter.deviceTransform();
  const QRegion repainted = event->region();
  if (_cut == Cut::transparency) {
    for (const QRect& part : repainted) ColourKey::cutAway(pixels, toDevice.mapRect(part));
    return;
  }
  // A picture of the window is not the screen: the shape stays as it is.
  if (!backingStore() || device != backingStore()->paintDevice()) return;
  QRegion visible;
  for (const QRect& part : repainted) visible += ColourKey::visibleRegion(pixels, toDevice.mapRect(part));
  const QRegion shape = (_shape - repainted) + toDevice.inverted().map(visible);
  if (shape == _shape) return;
  _shape = shape;
  emit shapeChanged(_shape);
}
