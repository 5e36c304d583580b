/*
 * Each function returns the painter's own image, or null once a condition fails; the scaled form
 * starts from the plain form's answer.
 */
#include "mascot/writable_image.h"

#include <cmath>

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

QImage* plainlyScaledImage(QPainter& painter) {
  QImage* image = plainlyBlendedImage(painter);
  const QTransform toDevice = painter.deviceTransform();
  const double scale = toDevice.m11();
  // Written as !(scale > 0) so that a NaN scale is refused too, along with zero and mirrored ones.
  if (!image || toDevice.type() > QTransform::TxScale || !(scale > 0) || std::abs(toDevice.m22() - scale) > 1e-9 * scale) {
    return nullptr;
  }
  return image;
}
