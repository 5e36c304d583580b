#include "mascot/column_stroke.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <vector>

namespace {

// A drawn piece of a path: one line or one curve (its element and the two control points before it).
struct Segment {
  int last;  // index of the segment's last element
  QRectF bounds;  // of its points, device pixels
};

struct Subpath {
  int first;  // its move-to element
  std::vector<Segment> segments;
  bool closed;
};

std::vector<Subpath> subpathsOf(const QPainterPath& path, const QTransform& toDevice) {
  std::vector<Subpath> subpaths;
  QPointF previous;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    if (e.isMoveTo()) {
      subpaths.push_back({i, {}, false});
    } else if (!subpaths.empty()) {
      const QPointF start = toDevice.map(previous);
      double left = start.x(), right = start.x(), top = start.y(), bottom = start.y();
      const int last = e.isCurveTo() ? i + 2 : i;
      for (int k = i; k <= last && k < path.elementCount(); ++k) {
        const QPointF p = toDevice.map(QPointF(path.elementAt(k)));
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
      }
      subpaths.back().segments.push_back({last, QRectF(QPointF(left, top), QPointF(right, bottom))});
      i = last;
    }
    if (i < path.elementCount()) previous = path.elementAt(i);
    if (!subpaths.empty() && !subpaths.back().segments.empty()) {
      subpaths.back().closed = previous == QPointF(path.elementAt(subpaths.back().first));
    }
  }
  return subpaths;
}

// Adds elements `from`..`to` of `path` to `piece`, starting with a move to the point before them.
void appendRun(QPainterPath& piece, const QPainterPath& path, int startElement, int from, int to) {
  piece.moveTo(path.elementAt(startElement));
  for (int i = from; i <= to; ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    if (e.isLineTo()) {
      piece.lineTo(e);
    } else if (e.isCurveTo()) {
      piece.cubicTo(e, path.elementAt(i + 1), path.elementAt(i + 2));
      i += 2;
    }
  }
}

// How far the stroke reaches past the path, device pixels, with two to spare for the antialiasing.
double reachOf(const QPen& pen, const QTransform& toDevice) {
  const double width = std::max(pen.widthF(), 1.0);
  const double scale = pen.isCosmetic() ? 1.0 : std::max(std::abs(toDevice.m11()), std::abs(toDevice.m22()));
  const bool miter = pen.joinStyle() == Qt::MiterJoin || pen.joinStyle() == Qt::SvgMiterJoin;
  return width * scale * (miter ? std::max(pen.miterLimit(), 1.0) : 1.0) + 2;
}

}  // namespace

namespace ColumnStroke {

void strokePath(QPainter& painter, const QPainterPath& path, int columnWidth) {
  const QTransform toDevice = painter.deviceTransform();
  const QTransform world = painter.worldTransform();
  const QPaintDevice* device = painter.device();
  if (!device || toDevice.type() > QTransform::TxScale || painter.hasClipping() || path.isEmpty() ||
      painter.pen().brush().style() != Qt::SolidPattern) {
    painter.drawPath(path);
    return;
  }
  const double reach = reachOf(painter.pen(), toDevice);
  const QRectF pathBounds = toDevice.mapRect(path.controlPointRect()).adjusted(-reach, -reach, reach, reach);
  const std::vector<Subpath> subpaths = subpathsOf(path, toDevice);
  // World coordinates in which device pixels are whole units, for the clip.
  const QTransform deviceToWorld = toDevice.inverted() * world;
  const QBrush brush = painter.brush();
  painter.setBrush(Qt::NoBrush);

  const int from = std::max(0, int(pathBounds.left()) / columnWidth * columnWidth);
  const int to = std::min(device->width(), int(pathBounds.right()) + 1);
  for (int left = from; left < to; left += columnWidth) {
    const int right = std::min(device->width(), left + columnWidth);
    auto reaches = [&](const QRectF& r) { return r.right() >= left - reach && r.left() <= right + reach; };
    QPainterPath piece;
    for (const Subpath& subpath : subpaths) {
      if (subpath.segments.empty()) continue;
      const int count = int(subpath.segments.size());
      std::vector<bool> reached(static_cast<size_t>(count));
      for (int k = 0; k < count; ++k) reached[size_t(k)] = reaches(subpath.segments[size_t(k)].bounds);
      // A closed outline cut where it closes would get caps in place of its join there.
      if (subpath.closed && (reached.front() || reached.back())) {
        appendRun(piece, path, subpath.first, subpath.first + 1, subpath.segments.back().last);
        continue;
      }
      // A piece starts and ends with a segment that does not reach the column: the stroker starts a
      // piece's outline from its own points where the whole path's comes from a join, which can
      // differ in the last bit.
      int runStart = -1;  // the element before the run
      int previousLast = subpath.first;
      for (int k = 0; k < count; ++k) {
        const bool near = reached[size_t(k)] || (k > 0 && reached[size_t(k - 1)]) || (k + 1 < count && reached[size_t(k + 1)]);
        if (near && runStart < 0) runStart = previousLast;
        if (!near && runStart >= 0) {
          appendRun(piece, path, runStart, runStart + 1, previousLast);
          runStart = -1;
        }
        previousLast = subpath.segments[size_t(k)].last;
      }
      if (runStart >= 0) appendRun(piece, path, runStart, runStart + 1, previousLast);
    }
    if (piece.isEmpty()) continue;
    painter.setWorldTransform(deviceToWorld);
    painter.setClipRect(QRect(left, 0, right - left, device->height()));
    painter.setWorldTransform(world);
    painter.drawPath(piece);
  }
  painter.setClipping(false);
  painter.setBrush(brush);
}

}  // namespace ColumnStroke
