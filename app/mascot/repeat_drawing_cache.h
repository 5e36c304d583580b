#pragma once
// Keeps what a drawing did to the pixels of its region of an image: the pixels it found there and
// those it left. Asked for the same drawing again (same inputs, same placement on the device) over
// the same pixels, it copies what it left instead of drawing, so the result is the drawing's own,
// byte for byte, whatever lies under it.
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QTransform>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class QPainter;

class RepeatDrawingCache {
 public:
  // What a drawing may touch: its whole bounds, or only the ellipse they enclose and its
  // antialiased edge, where fewer pixels are compared and copied.
  enum class Footprint { bounds, ellipse };

  // Draws what `paint` draws; `paint` touches nothing outside its `footprint` in `bounds` (painter
  // coordinates) and depends on nothing but `inputs`, the painter's transform and its render
  // hints. Not on an image (or clipped, faded or not blending over), it just paints.
  void draw(QPainter& painter, const QRectF& bounds, const QByteArray& inputs,
            const std::function<void(QPainter&)>& paint, Footprint footprint = Footprint::bounds);
  // Adds the exact values a drawing depends on to its `inputs`, as bytes to compare.
  static void appendValues(QByteArray& inputs, std::initializer_list<double> values);

  int renders() const { return _renders; }

 private:
  QByteArray _inputs;
  QTransform _toDevice;
  int _hints = -1;
  QRect _region;
  Footprint _footprint = Footprint::bounds;
  // The columns of each row of the region the drawing may touch, from its left.
  std::vector<std::pair<int, int>> _columns;
  QImage _before, _after;
  int _renders = 0;
};
