#include "mascot/static_layer_cache.h"

#include "mascot/wide_lanes.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

const QImage& StaticLayerCache::imageFor(QPainter& painter, const QRectF& bounds, const QString& key, double sx,
                                         double sy, QPointF subPixel, QSizeF deviceSize,
                                         const std::function<void(QPainter&)>& paint,
                                         const std::function<void(QImage&, double)>& finish) {
  auto same = [&](const Entry& e) {
    return e.key == key && e.bounds == bounds && e.scaleX == sx && e.scaleY == sy && e.subPixel == subPixel;
  };
  auto found = std::find_if(_entries.begin(), _entries.end(), same);
  if (found == _entries.end()) {
    Entry entry{key, bounds, sx, sy, subPixel, {}};
    entry.image = QImage(int(std::ceil(deviceSize.width() + subPixel.x())),
                         int(std::ceil(deviceSize.height() + subPixel.y())), QImage::Format_ARGB32_Premultiplied);
    entry.image.fill(Qt::transparent);
    QPainter inner(&entry.image);
    inner.setRenderHints(painter.renderHints());
    inner.translate(subPixel);
    inner.scale(sx, sy);
    inner.translate(-bounds.topLeft());
    paint(inner);
    inner.end();
    if (finish) finish(entry.image, sx);
    ++_renders;
    _entries.push_front(std::move(entry));
    if (int(_entries.size()) > _capacity) _entries.pop_back();
  } else if (found != _entries.begin()) {
    _entries.splice(_entries.begin(), _entries, found);
  }
  return _entries.front().image;
}

namespace {

// Device pixels one to one: a plain blit at `origin`.
void blitAt(QPainter& painter, QPoint origin, const QImage& image) {
  const QTransform deviceToWorld = painter.deviceTransform().inverted() * painter.worldTransform();
  painter.save();
  painter.setWorldTransform(QTransform::fromTranslate(origin.x(), origin.y()) * deviceToWorld);
  painter.drawImage(QPointF(0, 0), image);
  painter.restore();
}

}  // namespace

void StaticLayerCache::draw(QPainter& painter, const QRectF& bounds, const QString& key,
                            const std::function<void(QPainter&)>& paint,
                            const std::function<void(QImage&, double)>& finish) {
  const QTransform toDevice = painter.deviceTransform();
  if (toDevice.type() > QTransform::TxScale || bounds.isEmpty()) {
    paint(painter);
    return;
  }
  const QRectF device = toDevice.mapRect(bounds);
  const QPoint origin(int(std::floor(device.left())), int(std::floor(device.top())));
  const QPointF subPixel = device.topLeft() - QPointF(origin);
  blitAt(painter, origin,
         imageFor(painter, bounds, key, toDevice.m11(), toDevice.m22(), subPixel, device.size(), paint, finish));
}

void StaticLayerCache::drawNearest(QPainter& painter, const QRectF& bounds, const QString& key,
                                   const std::function<void(QPainter&)>& paint, int stepsPerPixel) {
  const QTransform toDevice = painter.deviceTransform();
  if (bounds.isEmpty() || toDevice.type() == QTransform::TxProject) {
    paint(painter);
    return;
  }
  if (toDevice.type() <= QTransform::TxScale && toDevice.m11() > 0 && toDevice.m22() > 0) {
    const QRectF device = toDevice.mapRect(bounds);
    const double steps = std::max(stepsPerPixel, 1);
    const QPointF placed(std::round(device.left() * steps) / steps, std::round(device.top() * steps) / steps);
    const QPoint origin(int(std::floor(placed.x())), int(std::floor(placed.y())));
    blitAt(painter, origin,
           imageFor(painter, bounds, key, toDevice.m11(), toDevice.m22(), placed - QPointF(origin), device.size(),
                    paint, {}));
    return;
  }
  // Turned: drawn upright at the device scale, then mapped onto the device as the bounds are.
  // Rounded, or the turn's rounding errors would make every angle a new scale.
  const double scale = std::round(std::sqrt(std::abs(toDevice.determinant())) * 4096) / 4096;
  if (scale <= 0) return;
  const QImage& image = imageFor(painter, bounds, key, scale, scale, {}, bounds.size() * scale, paint, {});
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setWorldTransform(QTransform::fromScale(1 / scale, 1 / scale) *
                            QTransform::fromTranslate(bounds.left(), bounds.top()) * painter.worldTransform());
  painter.drawImage(QPointF(0, 0), image);
  painter.restore();
}

namespace {

// Running-sum box passes of radius r over one channel held as w x h samples: each sample becomes
// the rounded mean of the 2r + 1 around it along a row or a column (none beyond the ends).
struct BoxPasses {
  int w, h, r, stride;
  const std::vector<quint8>& mean;

  template <typename Plane>
  auto row(Plane& plane, int y) const {
    return plane.data() + size_t(y) * size_t(stride);
  }

  // Rows outside first..last are empty in `from` and come out empty.
  void alongRows(const std::vector<int>& from, std::vector<int>& to, int first, int last) const {
    std::fill(to.begin(), to.begin() + std::ptrdiff_t(first) * stride, 0);
    std::fill(to.begin() + std::ptrdiff_t(last + 1) * stride, to.end(), 0);
    for (int y = first; y <= last; ++y) {
      const int* in = row(from, y);
      int* out = row(to, y);
      int sum = 0;
      for (int x = 0; x <= std::min(r, w - 1); ++x) sum += in[x];
      // The window enters from the left end, slides, and leaves at the right end.
      const int entering = std::min(r, w), sliding = std::max(entering, w - r - 1);
      int x = 0;
      for (; x < std::min(entering, w - r - 1); ++x) {
        out[x] = mean[size_t(sum)];
        sum += in[x + r + 1];
      }
      for (; x < entering; ++x) out[x] = mean[size_t(sum)];
      for (; x < sliding; ++x) {
        out[x] = mean[size_t(sum)];
        sum += in[x + r + 1] - in[x - r];
      }
      for (; x < w; ++x) {
        out[x] = mean[size_t(sum)];
        sum -= in[x - r];
      }
    }
  }

  // All columns at once, a row at a time, four lanes at a time: rows are kept `stride` samples
  // apart, a multiple of four, and the columns past w are worked out but never read. The means
  // are worked out in floats, which round as the integer division does: (sum + r + 0.5) / (2r + 1)
  // never lies within 0.5 / (2r + 1) of a whole number, far more than a float's error.
  void alongColumns(const std::vector<int>& from, std::vector<int>& to, std::vector<int>& sums) const {
    using Lanes::Float4, Lanes::Int4, Lanes::loadLanes, Lanes::storeLanes;
    const Float4 inverse = Float4{} + 1.0f / float(2 * r + 1), bias = Float4{} + (float(r) + 0.5f);
    sums.assign(size_t(stride), 0);
    int* const total = sums.data();
    auto each = [&](auto&& lanes) {
      for (int x = 0; x < stride; x += 4) lanes(x);
    };
    auto add = [&](const int* in, int sign) {
      each([&](int x) { storeLanes(loadLanes<Int4>(total + x) + sign * loadLanes<Int4>(in + x), total + x); });
    };
    for (int y = 0; y <= std::min(r, h - 1); ++y) add(row(from, y), 1);
    for (int y = 0; y < h; ++y) {
      int* out = row(to, y);
      each([&](int x) {
        const Float4 t = __builtin_convertvector(loadLanes<Int4>(total + x), Float4);
        storeLanes(__builtin_convertvector((t + bias) * inverse, Int4), out + x);
      });
      if (y + r + 1 < h) add(row(from, y + r + 1), 1);
      if (y >= r) add(row(from, y - r), -1);
    }
  }
};

}  // namespace

void blurImage(QImage& image, double sigma) {
  if (sigma <= 0 || image.isNull()) return;
  if (image.format() != QImage::Format_ARGB32_Premultiplied) image.convertTo(QImage::Format_ARGB32_Premultiplied);
  // Three boxes of width w give a variance of (w^2 - 1) / 4 in all.
  const int r = std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
  const int w = image.width(), h = image.height();
  const int stride = int(image.bytesPerLine() / 4);
  auto* bits = reinterpret_cast<quint32*>(image.bits());
  const int window = 2 * r + 1;
  std::vector<quint8> mean(size_t(255 * window + 1));
  for (size_t sum = 0; sum < mean.size(); ++sum) mean[sum] = quint8((int(sum) + window / 2) / window);
  // A channel that is empty everywhere stays so (a shadow has only its alpha), and so does a row
  // through the first pass; a drawing to blur often fills a few rows of its margin.
  quint32 used = 0;
  int firstRow = h, lastRow = -1;
  for (int y = 0; y < h; ++y) {
    // Four lanes at a time, then the rest.
    Lanes::UInt4 lanes{};
    const quint32* row = bits + qsizetype(y) * stride;
    int x = 0;
    for (; x + 4 <= w; x += 4) lanes |= Lanes::loadLanes<Lanes::UInt4>(row + x);
    quint32 inRow = lanes[0] | lanes[1] | lanes[2] | lanes[3];
    for (; x < w; ++x) inRow |= row[x];
    if (inRow != 0) firstRow = std::min(firstRow, y), lastRow = y;
    used |= inRow;
  }
  const BoxPasses passes{w, h, r, (w + 3) & ~3, mean};
  std::vector<int> plane(size_t(passes.stride) * size_t(h)), across(plane.size()), sums;
  for (int shift = 0; shift < 32; shift += 8) {
    if (((used >> shift) & 0xFFu) == 0) continue;
    // The first pass reads only the rows drawn on.
    for (int y = firstRow; y <= lastRow; ++y)
      for (int x = 0; x < w; ++x) passes.row(plane, y)[x] = int((bits[y * stride + x] >> shift) & 0xFFu);
    for (int pass = 0; pass < 3; ++pass) {
      passes.alongRows(plane, across, pass == 0 ? firstRow : 0, pass == 0 ? lastRow : h - 1);
      passes.alongColumns(across, plane, sums);
    }
    const quint32 others = ~(0xFFu << shift);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        quint32& pixel = bits[y * stride + x];
        pixel = (pixel & others) | quint32(passes.row(plane, y)[x]) << shift;
      }
    }
  }
}
