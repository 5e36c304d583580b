#include "widgets/charts/chart_picture.h"

#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <cmath>

namespace {

// Runs `paint` on a free thread of the shared pool and waits for it; on this thread when it is one
// of the pool's own or none is free.
void paintOnPool(const std::function<void()>& paint) {
  QThreadPool* pool = QThreadPool::globalInstance();
  if (pool->contains(QThread::currentThread())) {
    paint();
    return;
  }
  QSemaphore done;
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
  const QRectF device(area.topLeft() * ratio, area.size() * ratio);
  const QRect whole(QPoint(static_cast<int>(std::floor(device.left())), static_cast<int>(std::floor(device.top()))),
                    QPoint(static_cast<int>(std::ceil(device.right())) - 1, static_cast<int>(std::ceil(device.bottom())) - 1));
  return {QPointF(whole.topLeft()) / ratio, QSizeF(whole.size()) / ratio};
}

}  // namespace

bool ChartPicture::fits(const QSize& size, qreal ratio, const QColor& background) const {
  return !_image.isNull() && _image.size() == size * ratio && _image.devicePixelRatio() == ratio &&
         _background == background;
}

bool ChartPicture::update(const QSize& size, qreal ratio, const QColor& background, const QByteArray& key,
                          const Draw& draw) {
  if (fits(size, ratio, background) && _key == key) return false;
  if (size.isEmpty()) {
    _image = QImage();
    return true;
  }
  if (_image.size() != size * ratio) _image = QImage(size * ratio, QImage::Format_ARGB32_Premultiplied);
  _image.setDevicePixelRatio(ratio);
  _background = background;
  _key = key;
  paintOnPool([&] {
    _image.fill(background);
    QPainter painter(&_image);
    draw(painter);
  });
  return true;
}

bool ChartPicture::updateAreas(const QSize& size, qreal ratio, const QColor& background, const QList<QRectF>& areas,
                               const QByteArray& key, const Draw& draw) {
  if (!fits(size, ratio, background)) return false;
  if (_key == key) return true;
  _key = key;
  const qreal ratio_ = _image.devicePixelRatio();
  paintOnPool([&] {
    for (const QRectF& area : areas) {
      const QRectF clip = deviceAligned(area, ratio_);
      QPainter painter(&_image);
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      painter.fillRect(clip, background);
      painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
      painter.setClipRect(clip);
      draw(painter);
    }
  });
  return true;
}

void ChartPicture::paint(QPainter& painter, const QPointF& at) const {
  if (!_image.isNull()) painter.drawImage(at, _image);
}
