#include "mascot/painted_pieces.h"

#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QTextItem>
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <tuple>

class PaintedPieces::Engine : public QPaintEngine {
 public:
  explicit Engine(std::vector<QRectF>& bounds) : QPaintEngine(AllFeatures), _bounds(bounds) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  Type type() const override { return User; }
  void updateState(const QPaintEngineState&) override {}

  using QPaintEngine::drawEllipse;
  using QPaintEngine::drawLines;
  using QPaintEngine::drawPoints;
  using QPaintEngine::drawPolygon;
  using QPaintEngine::drawRects;
  void drawPath(const QPainterPath& path) override { addOutlined(path.controlPointRect()); }
  void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override {
    addOutlined(QPolygonF(QList<QPointF>(points, points + count)).boundingRect());
  }
  void drawEllipse(const QRectF& rect) override { addOutlined(rect); }
  void drawRects(const QRectF* rects, int count) override {
    for (int i = 0; i < count; ++i) addOutlined(rects[i]);
  }
  void drawLines(const QLineF* lines, int count) override {
    for (int i = 0; i < count; ++i) addOutlined(QRectF(lines[i].p1(), lines[i].p2()).normalized());
  }
  void drawPoints(const QPointF* points, int count) override {
    for (int i = 0; i < count; ++i) addOutlined(QRectF(points[i], QSizeF(0, 0)));
  }
  void drawPixmap(const QRectF& rect, const QPixmap&, const QRectF&) override { add(rect); }
  void drawImage(const QRectF& rect, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { add(rect); }
  void drawTiledPixmap(const QRectF& rect, const QPixmap&, const QPointF&) override { add(rect); }
  void drawTextItem(const QPointF& at, const QTextItem& text) override {
    // Glyphs may reach past their advance by part of their height (italics, wide weights).
    const double height = text.ascent() + text.descent();
    add(QRectF(at.x(), at.y() - text.ascent(), text.width(), height).adjusted(-height / 2, 0, height / 2, 0));
  }

 private:
  // `rect` in painter pixels, grown by the pen where one strokes it: by its whole width, which
  // covers caps, or by as far as a mitred join may reach from its corner.
  void addOutlined(const QRectF& rect) {
    const QPen& pen = state->pen();
    if (pen.style() == Qt::NoPen) {
      add(rect);
      return;
    }
    const bool mitred = pen.joinStyle() == Qt::MiterJoin || pen.joinStyle() == Qt::SvgMiterJoin;
    const double reach = std::max(1.0, pen.widthF()) * (mitred ? std::max(1.0, pen.miterLimit()) : 1.0);
    if (pen.isCosmetic()) {
      add(rect, reach);
    } else {
      add(rect.adjusted(-reach, -reach, reach, reach));
    }
  }
  // Mapped to device pixels and grown by the antialiased edge (and `deviceGrow` more).
  void add(const QRectF& rect, double deviceGrow = 0) {
    const double grow = 1 + deviceGrow;
    _bounds.push_back(state->transform().mapRect(rect).adjusted(-grow, -grow, grow, grow));
  }

  std::vector<QRectF>& _bounds;
};

PaintedPieces::PaintedPieces(QSize size, double ratio, int dpi)
    : _size(size), _ratio(ratio), _dpi(dpi), _engine(std::make_unique<Engine>(_bounds)) {}

PaintedPieces::~PaintedPieces() = default;

QPaintEngine* PaintedPieces::paintEngine() const { return _engine.get(); }

QRegion PaintedPieces::area(int mostRects) const {
  const QRect device(QPoint(0, 0), _size);
  std::vector<QRect> rects;
  for (const QRectF& bounds : _bounds) {
    const QRect rect = bounds.toAlignedRect() & device;
    if (rect.isEmpty()) continue;
    // A shape filled and then stroked notes one box inside the next.
    if (!rects.empty() && rects.back().contains(rect)) continue;
    if (!rects.empty() && rect.contains(rects.back())) {
      rects.back() = rect;
    } else {
      rects.push_back(rect);
    }
  }
  // The two whose joint box adds the fewest pixels become that box, until few enough. Each box
  // keeps its cheapest partner among those after it; a merge weighs again only the joint box's
  // pairs and the boxes whose partner it took.
  const auto area = [](const QRect& rect) { return qint64(rect.width()) * rect.height(); };
  const auto joint = [](const QRect& a, const QRect& b) {
    return QRect(QPoint(std::min(a.left(), b.left()), std::min(a.top(), b.top())),
                 QPoint(std::max(a.right(), b.right()), std::max(a.bottom(), b.bottom())));
  };
  const size_t most = size_t(std::max(mostRects, 1)), count = rects.size();
  const auto added = [&](size_t a, size_t b) { return area(joint(rects[a], rects[b])) - area(rects[a]) - area(rects[b]); };
  constexpr size_t kNone = std::numeric_limits<size_t>::max();
  std::vector<bool> gone(count, false);
  std::vector<size_t> partner(count, kNone);
  std::vector<qint64> cost(count, std::numeric_limits<qint64>::max());
  const auto choosePartner = [&](size_t a) {
    partner[a] = kNone;
    cost[a] = std::numeric_limits<qint64>::max();
    for (size_t b = a + 1; b < count; ++b) {
      if (gone[b]) continue;
      if (const qint64 c = added(a, b); c < cost[a]) std::tie(cost[a], partner[a]) = std::tuple(c, b);
    }
  };
  for (size_t a = 0; a < count && count > most; ++a) choosePartner(a);
  for (size_t left = count; left > most; --left) {
    size_t first = kNone;
    for (size_t a = 0; a < count; ++a) {
      if (!gone[a] && partner[a] != kNone && (first == kNone || cost[a] < cost[first])) first = a;
    }
    const size_t second = partner[first];
    rects[first] = joint(rects[first], rects[second]);
    gone[second] = true;
    choosePartner(first);
    for (size_t a = 0; a < count; ++a) {
      if (gone[a] || a == first) continue;
      if (partner[a] == second || partner[a] == first) {
        choosePartner(a);
      } else if (a < first) {
        // Ties go to the earlier partner, as a scan in order would take it.
        if (const qint64 c = added(a, first); c < cost[a] || (c == cost[a] && first < partner[a])) {
          std::tie(cost[a], partner[a]) = std::tuple(c, first);
        }
      }
    }
  }
  QRegion region;
  for (size_t i = 0; i < count; ++i) {
    if (!gone[i]) region += rects[i];
  }
  return region;
}

int PaintedPieces::metric(PaintDeviceMetric metric) const {
  switch (metric) {
    case PdmWidth: return _size.width();
    case PdmHeight: return _size.height();
    case PdmWidthMM: return int(std::lround(_size.width() / _ratio * 25.4 / _dpi));
    case PdmHeightMM: return int(std::lround(_size.height() / _ratio * 25.4 / _dpi));
    case PdmNumColors: return INT_MAX;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return _dpi;
    case PdmDevicePixelRatio: return int(std::lround(_ratio));
    case PdmDevicePixelRatioScaled: return int(std::lround(_ratio * QPaintDevice::devicePixelRatioFScale()));
    default: return 0;
  }
}
