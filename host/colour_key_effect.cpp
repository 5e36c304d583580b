/*
 * Takes the source as a pixmap in device coordinates, passes it through the colour key as an image
 * and paints the result, leaving the painter's mode and transform as they were.
 */
#include "host/colour_key_effect.h"

#include "host/colour_key.h"

#include <QPainter>

void ColourKeyEffect::draw(QPainter* painter) {
  QPoint offset;
  const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
  if (source.isNull()) return;
  QImage keyed = ColourKey::cutAway(source.toImage());
  keyed.setDevicePixelRatio(source.devicePixelRatio());
  const QTransform world = painter->worldTransform();
  // The offset is already in device coordinates, so a remaining world transform would shift the
  // picture twice.
  painter->setWorldTransform(QTransform());
  // The cut-away pixels must replace what lies below, not blend over it.
  const QPainter::CompositionMode mode = painter->compositionMode();
  painter->setCompositionMode(QPainter::CompositionMode_Source);
  painter->drawImage(offset, keyed);
  painter->setCompositionMode(mode);
  painter->setWorldTransform(world);
}
