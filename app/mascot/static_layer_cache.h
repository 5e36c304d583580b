#pragma once
// Keeps the drawings of a frame that only change with the size (or a few coarse values) as images,
// placed on the same device pixels as drawing them directly would be, so a cached frame matches an
// uncached one wherever the view sits, at any pixel ratio.
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <functional>
#include <list>

class QPainter;

class StaticLayerCache {
 public:
  explicit StaticLayerCache(int capacity = 1) : _capacity(capacity) {}

  // Draws what `paint` draws inside `bounds` (current painter coordinates), from the image kept
  // under `key`, the device scale and the sub-pixel placement; paints directly under a rotation.
  // `finish` works on a new image in device pixels, given the device scale.
  void draw(QPainter& painter, const QRectF& bounds, const QString& key, const std::function<void(QPainter&)>& paint,
            const std::function<void(QImage&, double)>& finish = {});
  // The same for drawings that move: the image is placed on the nearest of `stepsPerPixel` places
  // per device pixel (half a step off at most) instead of being kept for every sub-pixel placement,
  // and under a rotation it is drawn turned, sampled smoothly.
  void drawNearest(QPainter& painter, const QRectF& bounds, const QString& key,
                   const std::function<void(QPainter&)>& paint, int stepsPerPixel = 1);
  void clear() { _entries.clear(); }

  int size() const { return int(_entries.size()); }
  int renders() const { return _renders; }

 private:
  struct Entry {
    QString key;
    QRectF bounds;
    double scaleX = 0, scaleY = 0;
    QPointF subPixel;
    QImage image;
  };

  // The image kept for these values, drawn first if there is none; most recently used first.
  const QImage& imageFor(QPainter& painter, const QRectF& bounds, const QString& key, double sx, double sy,
                         QPointF subPixel, QSizeF deviceSize, const std::function<void(QPainter&)>& paint,
                         const std::function<void(QImage&, double)>& finish);

  int _capacity;
  int _renders = 0;
  // Most recently used first.
  std::list<Entry> _entries;
};

// Blurs a premultiplied image in place with three box passes each way (close to a Gaussian of
// `sigma` pixels); the image needs about 3 sigma of empty margin.
void blurImage(QImage& image, double sigma);
