#include "widgets/common/widget_backdrop.h"

#include <QEvent>
#include <QGraphicsEffect>
#include <QPaintEngine>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cstring>

bool everyPixelOpaque(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    if (!std::all_of(row, row + image.width(), [](QRgb pixel) { return qAlpha(pixel) == 255; })) return false;
  }
  return true;
}

const QImage& WidgetBackdrop::image(QWidget* widget) {
  const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
  const double ratio = widget->devicePixelRatioF();
  if (!_valid || at != _at || widget->size() != _size || ratio != _ratio) {
    _at = at;
    _size = widget->size();
    _ratio = ratio;
    capture(widget);
    _valid = true;
  }
  return _image;
}

namespace {
const char* const kCovering = "ixaCovering";

QRegion shapeOf(const QWidget* view) { return view->mask().isEmpty() ? QRegion(view->rect()) : view->mask(); }
}  // namespace

void WidgetBackdrop::markCovering(QWidget* view) { view->setProperty(kCovering, true); }

QRegion WidgetBackdrop::coveredAbove(QWidget* widget) {
  QRegion covered;
  const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
  const QRect here(at, widget->size());
  const auto add = [&](const QWidget* view) {
    covered += shapeOf(view).translated(view->mapTo(widget->window(), QPoint(0, 0)) - at);
  };
  for (QWidget* link = widget; !link->isWindow() && link->parentWidget(); link = link->parentWidget()) {
    const QObjectList& siblings = link->parentWidget()->children();
    for (qsizetype index = siblings.indexOf(link) + 1; index < siblings.size(); ++index) {
      auto* sibling = qobject_cast<QWidget*>(siblings[index]);
      if (!sibling || sibling->isWindow() || !sibling->isVisible()) continue;
      // Only what lies over the widget is looked into.
      if (!shapeOf(sibling).translated(sibling->mapTo(widget->window(), QPoint(0, 0))).intersects(here)) continue;
      if (sibling->property(kCovering).toBool()) add(sibling);
      for (QObject* child : sibling->children()) {
        auto* view = qobject_cast<QWidget*>(child);
        if (view && !view->isWindow() && view->isVisible() && view->property(kCovering).toBool()) add(view);
      }
    }
  }
  return covered & widget->rect();
}

bool WidgetBackdrop::changesBehind(const QEvent* event) {
  return event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange ||
         event->type() == QEvent::ParentChange;
}

void WidgetBackdrop::capture(QWidget* widget) {
  // Ancestors from the top down; a graphics effect draws what it holds on a transparent picture,
  // so the chain starts at the nearest ancestor that has one.
  QList<QWidget*> chain;
  bool throughEffect = false;
  for (QWidget* up = widget->parentWidget(); up; up = up->isWindow() ? nullptr : up->parentWidget()) {
    chain.prepend(up);
    if (up->graphicsEffect()) {
      throughEffect = true;
      break;
    }
  }
  // A window of its own has nothing behind it.
  _opaque = !throughEffect && !chain.isEmpty() && chain.front()->isWindow() &&
            !chain.front()->testAttribute(Qt::WA_TranslucentBackground);

  _image = transparentDevicePixels(_size, _ratio);
  QPainter painter(&_image);
  // Rendering places the top left of the part a widget has of `here` at the given offset.
  auto renderPart = [&](QWidget* source, const QRect& here, QWidget::RenderFlags flags) {
    const QRect part = here & source->rect();
    if (!part.isEmpty()) source->render(&painter, part.topLeft() - here.topLeft(), QRegion(part), flags);
  };
  chain.append(widget);
  for (qsizetype level = 0; level + 1 < chain.size(); ++level) {
    QWidget* ancestor = chain[level];
    const QRect here(widget->mapTo(ancestor, QPoint(0, 0)), _size);
    const bool window = ancestor->isWindow() && _opaque;
    renderPart(ancestor, here, window ? QWidget::DrawWindowBackground : QWidget::RenderFlags());
    // Children are stacked bottom first; those below the next link show through too.
    for (QObject* child : ancestor->children()) {
      if (child == chain[level + 1]) break;
      auto* sibling = qobject_cast<QWidget*>(child);
      if (!sibling || sibling->isWindow() || !sibling->isVisible() || !sibling->geometry().intersects(here)) continue;
      renderPart(sibling, here.translated(-sibling->pos()), QWidget::DrawChildren);
    }
  }
  painter.end();
  // A translucent window (the floating overlay under a compositor) may still have a page behind
  // the widget that covers every pixel: the widget is opaque there all the same.
  if (!_opaque) _opaque = everyPixelOpaque(_image);
}

QImage transparentDevicePixels(const QSize& size, double ratio) {
  QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  return image;
}

namespace {
// Copies what `clip` (device pixels) holds of `pixels`, placed at `origin`, straight into the
// picture the painter draws on: the same bits a drawing in replace mode would leave there, without
// a clip and a drawing per rectangle. False where that picture cannot take them as they are.
bool copyIntoDevice(QPainter& painter, const QImage& pixels, const QPoint& origin, const QRegion& clip) {
  QPaintDevice* device = painter.paintEngine()->paintDevice();
  if (!device || device->devType() != QInternal::Image || painter.hasClipping() || painter.opacity() < 1) return false;
  const auto& target = *static_cast<const QImage*>(device);
  // An opaque premultiplied pixel has the bits of the same pixel without alpha.
  const bool sameBits = target.format() == pixels.format() ||
                        (target.format() == QImage::Format_RGB32 && pixels.format() == QImage::Format_ARGB32_Premultiplied);
  if (!sameBits || pixels.depth() != 32) return false;
  // The painter writes to these bits too: they are taken as they are, never detached.
  uchar* bits = const_cast<uchar*>(target.constBits());
  const QRect inside = QRect(origin, pixels.size()) & target.rect();
  for (const QRect& part : clip) {
    const QRect area = part & inside;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      std::memcpy(bits + qsizetype(y) * target.bytesPerLine() + qsizetype(area.left()) * 4,
                  pixels.constScanLine(y - origin.y()) + qsizetype(area.left() - origin.x()) * 4, size_t(area.width()) * 4);
    }
  }
  return true;
}
}  // namespace

void paintDevicePixels(QPainter& painter, const QImage& image, bool replace, const std::optional<QRegion>& within) {
  const QTransform toDevice = painter.deviceTransform();
  const QPoint origin = toDevice.map(QPointF(0, 0)).toPoint();
  // Replacing pixels with an image that has alpha, in a window of another format (none) or clipped
  // to several rectangles (a view stacked over it hides the rest, the floating window's shape cuts
  // it), the raster engine blends row by row and hands a blend of many rows to its thread pool,
  // waiting for it. One plain copy per rectangle instead.
  const QRegion systemClip = painter.paintEngine() ? painter.paintEngine()->systemClip() : QRegion();
  QRegion clip = systemClip.isEmpty() ? QRegion(QRect(origin, image.size())) : systemClip;
  if (within) clip &= toDevice.map(*within);
  if (replace && copyIntoDevice(painter, image, origin, clip)) return;
  // The same pixels seen at a ratio of one, so the painter takes them as device pixels.
  const QImage pixels(image.constBits(), image.width(), image.height(), image.bytesPerLine(), image.format());
  painter.save();
  painter.setWorldTransform(QTransform::fromTranslate(origin.x(), origin.y()) * toDevice.inverted() *
                            painter.worldTransform());
  if (replace) painter.setCompositionMode(QPainter::CompositionMode_Source);
  if (clip.rectCount() > 1 || within) {
    const QRect whole(origin, pixels.size());
    for (const QRect& part : clip) {
      const QRect source = (part & whole).translated(-origin);
      if (source.isEmpty()) continue;
      painter.setClipRect(source);
      painter.drawImage(source.topLeft(), pixels, source);
    }
  } else {
    painter.drawImage(QPoint(0, 0), pixels);
  }
  painter.restore();
}
