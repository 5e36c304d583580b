/*
 * Records a drawing instead of rendering it. QPainter gets the engine from paintEngine(), each
 * draw call is reduced to bounding rectangles, and add() maps their centres through the current
 * transform into a list that the device and engine share. Nothing empties that list, so each frame
 * to compare needs its own device.
 */
#pragma once
// Where each piece a painter draws lands, in drawing order: the centre of its bounds, in the
// device's pixels. Frames of the same drawing with as many pieces, compared piece by piece, tell
// how far each piece moved between them.
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPolygonF>
#include <QSize>
#include <memory>
#include <vector>

class DrawnPieces : public QPaintDevice {
 public:
  explicit DrawnPieces(QSize size) : _size(size), _engine(std::make_unique<Engine>(_centres)) {}
  ~DrawnPieces() override = default;

  QPaintEngine* paintEngine() const override { return _engine.get(); }
  const std::vector<QPointF>& centres() const { return _centres; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth: return _size.width();
      case PdmHeight: return _size.height();
      // Millimetres at 96 dots per inch: 25.4 / 96 equals 254 / 960, so 960 pixels give 254 mm.
      case PdmWidthMM: return _size.width() * 254 / 960;
      case PdmHeightMM: return _size.height() * 254 / 960;
      case PdmNumColors: return INT_MAX;
      case PdmDepth: return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 96;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
      default: return 0;
    }
  }

 private:
  class Engine : public QPaintEngine {
   public:
    // Claiming all features keeps QPainter from emulating them, so shapes arrive untransformed and
    // the transform comes through updateState().
    explicit Engine(std::vector<QPointF>& centres) : QPaintEngine(AllFeatures), _centres(centres) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }
    void updateState(const QPaintEngineState& state) override {
      // The state holds a valid transform only when this flag is set; otherwise the last one still
      // applies.
      if (state.state() & DirtyTransform) _transform = state.transform();
    }
    using QPaintEngine::drawEllipse;
    using QPaintEngine::drawLines;
    using QPaintEngine::drawPoints;
    using QPaintEngine::drawPolygon;
    using QPaintEngine::drawRects;
    void drawPath(const QPainterPath& path) override { add(path.boundingRect()); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override {
      add(QPolygonF(QList<QPointF>(points, points + count)).boundingRect());
    }
    void drawEllipse(const QRectF& rect) override { add(rect); }
    void drawRects(const QRectF* rects, int count) override {
      // One call may carry several shapes; each counts as a piece of its own.
      for (int i = 0; i < count; ++i) add(rects[i]);
    }
    void drawLines(const QLineF* lines, int count) override {
      for (int i = 0; i < count; ++i) add(QRectF(lines[i].p1(), lines[i].p2()).normalized());
    }
    void drawPoints(const QPointF* points, int count) override {
      for (int i = 0; i < count; ++i) add(QRectF(points[i], QSizeF(0, 0)));
    }
    void drawPixmap(const QRectF& rect, const QPixmap&, const QRectF&) override { add(rect); }
    void drawImage(const QRectF& rect, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { add(rect); }
    // Text is recorded at its drawing position, not at the centre of its bounds.
    void drawTextItem(const QPointF& at, const QTextItem&) override { add(QRectF(at, QSizeF(0, 0))); }
    void drawTiledPixmap(const QRectF& rect, const QPixmap&, const QPointF&) override { add(rect); }

   private:
    // Under a shift of (5, 0), a rectangle at (10, 20) sized 40 by 10 has its centre (30, 25)
    // stored as (35, 25).
    void add(const QRectF& bounds) { _centres.push_back(_transform.map(bounds.center())); }
    std::vector<QPointF>& _centres;
    QTransform _transform;
  };

  QSize _size;
  // Must stay declared before _engine, which holds a reference to it: members are built in this
  // order and destroyed in reverse.
  std::vector<QPointF> _centres;
  std::unique_ptr<Engine> _engine;
};
