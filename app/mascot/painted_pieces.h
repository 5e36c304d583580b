#pragma once
// A paint device that paints nothing and keeps where each shape drawn on it would land: its bounds
// in device pixels, grown by its pen and the antialiased edge. Drawing the same thing on it first
// tells which pixels a drawing will touch.
#include <QPaintDevice>
#include <QRectF>
#include <QRegion>
#include <QSize>
#include <memory>
#include <vector>

class PaintedPieces : public QPaintDevice {
 public:
  // Measures as an image of `size` device pixels at `ratio` device pixels per painter pixel.
  explicit PaintedPieces(QSize size, double ratio = 1, int dpi = 96);
  ~PaintedPieces() override;
  PaintedPieces(const PaintedPieces&) = delete;
  PaintedPieces& operator=(const PaintedPieces&) = delete;

  QPaintEngine* paintEngine() const override;
  // Each shape's bounds, in drawing order.
  const std::vector<QRectF>& bounds() const { return _bounds; }
  // The whole pixels the shapes touch, within the device, as at most `mostRects` boxes: past that,
  // shapes near each other share the box around them.
  QRegion area(int mostRects) const;

 protected:
  int metric(PaintDeviceMetric metric) const override;

 private:
  class Engine;

  QSize _size;
  double _ratio;
  int _dpi;
  std::vector<QRectF> _bounds;
  std::unique_ptr<Engine> _engine;
};
