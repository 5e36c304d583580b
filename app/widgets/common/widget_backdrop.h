#pragma once
// What a widget's ancestors and the siblings stacked below it paint where it sits, kept as an image
// in device pixels. A widget that animates repaints itself over this picture, so its frames never
// make the widgets behind it repaint.
#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QSize>
#include <optional>

class QEvent;
class QPainter;
class QWidget;

class WidgetBackdrop {
 public:
  // The picture for `widget` where it sits now, taken again when its place in the window, its
  // size or its pixel ratio changed, or after invalidate().
  const QImage& image(QWidget* widget);
  void invalidate() { _valid = false; }
  // Lets go of the picture, for a widget that is hidden.
  void drop() {
    _image = QImage();
    _valid = false;
  }
  // Marks `view` as covering what lies under its whole rectangle, rim included: an animated widget
  // below leaves its motion out there, so its frames never repaint the view.
  static void markCovering(QWidget* view);
  // The part of `widget` under marked views stacked above it (or under marked children of views
  // stacked above it), in its own coordinates.
  static QRegion coveredAbove(QWidget* widget);
  // Whether `event` (as a widget receives it) may change what lies behind it.
  static bool changesBehind(const QEvent* event);
  // Every pixel opaque: the window paints an opaque background and no ancestor draws its
  // children through a graphics effect, which gets them on a transparent picture; or else what
  // lies behind covers every pixel all the same.
  bool opaque() const { return _opaque; }

 private:
  void capture(QWidget* widget);

  QImage _image;
  QPoint _at;
  QSize _size;
  double _ratio = 0;
  bool _valid = false;
  bool _opaque = false;
};

// Whether every pixel of a 32-bit `image` has full alpha.
bool everyPixelOpaque(const QImage& image);

// A transparent picture of `size` (logical pixels) in device pixels at `ratio`, to draw into and
// show with paintDevicePixels.
QImage transparentDevicePixels(const QSize& size, double ratio);

// Paints `image` (device pixels) at the painter's origin, one image pixel on one device pixel:
// a plain copy, never scaled or converted. `replace` copies its alpha too instead of blending.
// `within`, when given, limits it to that region (in the painter's coordinates).
void paintDevicePixels(QPainter& painter, const QImage& image, bool replace,
                       const std::optional<QRegion>& within = std::nullopt);
