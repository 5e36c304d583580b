#include "mascot/writable_image.h"

#include <QImage>
#include <QPainter>

QImage* plainlyBlendedImage(QPainter& painter) {
  QPaintDevice* device = painter.device();
  auto* image = device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
  if (!image || !image->isDetached() || image->format() != QImage::Format_ARGB32_Premultiplied ||
      painter.hasClipping() || painter.opacity() != 1.0 ||
      painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
    return nullptr;
  }
  return image;
}
