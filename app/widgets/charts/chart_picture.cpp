/*
 * Keeps a drawing as an image and decides on each update whether to reuse it, repair two areas of
 * it or draw it whole. The draw callback may run on a pool thread while the caller stands blocked,
 * so it can read the caller's data but must not wait for the caller's thread. An update has to
 * come before paint, which shows nothing while the image is null.
 */
#include "widgets/charts/chart_picture.h"

#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <cmath>
#include <utility>

namespace {

// Runs `paint` on a free thread of the shared pool and waits for it; on this thread when it is one
// of the pool's own or none is free.
void paintOnPool(const std::function<void()>& paint) {
  QThreadPool* pool = QThreadPool::globalInstance();
  // Waiting here for another pool thread could block forever once every pool thread waits the same
  // way.
  if (pool->contains(QThread::currentThread())) {
    paint();
    return;
  }
  QSemaphore done;
  // Capturing locals by reference holds because acquire() below keeps this frame alive until the
  // task releases.
  if (!pool->tryStart([&] {
        paint();
        done.release();
      })) {
    paint();
    return;
  }
  done.acquire();
}

// `area` grown to whole device pixels, in logical pixels.
QRectF deviceAligned(const QRectF& area, qreal ratio) {
  if (area.isEmpty()) return {};
  const QRectF device(area.topLeft() * ratio, area.size() * ratio);
  // QRect's corner is inclusive, hence the - 1. At ratio 1.5, x from 3 to 8 is 4.5 to 12 on the
  // device, so pixels 4 to 11 are taken.
  const QRect whole(QPoint(static_cast<int>(std::floor(device.left())), static_cast<int>(std::floor(device.top()))),
                    QPoint(static_cast<int>(std::ceil(device.right())) - 1, static_cast<int>(std::ceil(device.bottom())) - 1));
  return {QPointF(whole.topLeft()) / ratio, QSizeF(whole.size()) / ratio};
}

}  // namespace

bool ChartPicture::update(const QSize& size, qreal ratio, const QColor& background, const QByteArray& look,
                          const Draw& draw, int selected, const SelectionArea& selectionArea) {
  const bool fits = !_image.isNull() && _image.size() == size * ratio && _image.devicePixelRatio() == ratio &&
                    _background == background && _look == look;
  if (fits && _selected == selected) return false;
  // Stored before the returns below, so the next call compares with this selection even if nothing
  // is drawn now.
  const int previous = std::exchange(_selected, selected);
  if (fits && selectionArea) {
    const QRectF areas[] = {deviceAligned(selectionArea(previous), ratio), deviceAligned(selectionArea(selected), ratio)};
    if (areas[0].isEmpty() && areas[1].isEmpty()) return false;
    paintOnPool([&] {
      for (const QRectF& area : areas) {
        if (area.isEmpty()) continue;
        QPainter painter(&_image);
        // Source mode replaces the old pixels; blending a transparent background over them would
        // leave the old drawing visible.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(area, background);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setClipRect(area);
        draw(painter);
      }
    });
    return true;
  }
  _background = background;
  _look = look;
  if (size.isEmpty()) {
    _image = QImage();
    return true;
  }
  // The buffer is reused while its pixel size stays the same.
  if (_image.size() != size * ratio) _image = QImage(size * ratio, QImage::Format_ARGB32_Premultiplied);
  _image.setDevicePixelRatio(ratio);
  paintOnPool([&] {
    _image.fill(background);
    QPainter painter(&_image);
    draw(painter);
  });
  return true;
}

void ChartPicture::paint(QPainter& painter, const QPointF& at) const {
  if (!_image.isNull()) painter.drawImage(at, _image);
}
