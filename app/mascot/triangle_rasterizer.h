#pragma once
// Draws the mascot's Gouraud triangles, and a mesh's quads as their two, which QPainter cannot:
// edge functions over each triangle's box in fixed point, a top-left fill rule so shared edges are
// filled once, colours interpolated across the triangle, into one premultiplied image at the device
// pixel ratio. A small convex quad coloured nearly as one plane is drawn whole, in that plane.
#include "mascot/mesh_shading.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QTransform>
#include <cstdint>
#include <optional>
#include <vector>

class QPainter;

class TriangleRasterizer {
 public:
  // The indices in `keys`, made by depthKey, back to front: by depth, equal depths in the order
  // of their indices.
  static void depthOrder(const std::vector<std::uint64_t>& keys, std::vector<std::uint32_t>& order);
  // The triangles of the quads `order` picks, in its order, written over what `out` held: of each
  // quad the one behind first.
  static void trianglesInOrder(const std::vector<GouraudQuad>& quads, const std::vector<std::uint32_t>& order,
                               std::vector<GouraudTri>& out);

  // How wide the vectors of the mapping and pixel loops are; every width draws the same pixels.
  enum class Vectors { sse2, avx2 };
  // The widest this CPU runs.
  static Vectors widestVectors();

  // Rasterizes the triangles, mapped by `toDevice`, in list order (later over earlier) into a
  // transparent image covering their device box; `origin` receives the image's device position.
  // Vectors wider than the CPU runs are narrowed.
  static QImage rasterize(const std::vector<GouraudTri>& triangles, const QTransform& toDevice, QPoint& origin,
                          Vectors vectors = widestVectors());

  // Rasterizes at the painter's device resolution and composites the result once.
  static void drawBatch(QPainter& painter, const std::vector<GouraudTri>& triangles);
  // The same for the quads `order` picks, in its order, as drawBatch draws their triangles in
  // trianglesInOrder's order, when their corners are in device pixels already, mapped by the
  // painter's transform as drawBatch maps them, and lie within `box`; but a small convex quad whose
  // corner colours lie within two levels of a plane is coloured by that plane (its pixels the same).
  // `within`, when given, holds the device pixels of the painter's image the batch need cover: where
  // it can write straight into that image, it leaves the rest as it was.
  static void drawDeviceBatch(QPainter& painter, const std::vector<GouraudQuad>& quads,
                              const std::vector<std::uint32_t>& order, const CornerBox& box,
                              const std::optional<QRegion>& within = std::nullopt);

  // Calls visit(x, y, argb) for every device pixel whose centre the triangle covers, within
  // `clip`, row by row. Triangle coordinates are device pixels.
  template <class Visit>
  static void forEachPixel(const GouraudTri& tri, const QRect& clip, Visit&& visit);

 private:
  // Where triangles are drawn front to back: premultiplied pixels, a bit per pixel telling which
  // are filled (a filled pixel is kept; a pixel not filled may hold what an earlier batch left; a
  // spare zero word follows the last row), and `rect`, the device pixels they hold, which clips.
  struct Canvas {
    quint32* pixels;
    qsizetype stride;
    quint64* filled;
    qsizetype words;
    QRect rect;
  };

  // Buffers kept from one batch to the next, one set per thread for the batches drawn on it.
  struct Kept;
  static Kept& batchBuffers();
  // As rasterize; with `kept` the image lives in its buffers, for the next call to reuse.
  static QImage rasterizeOnto(const std::vector<GouraudTri>& triangles, const QTransform& toDevice, QPoint& origin,
                              Kept* kept, Vectors vectors);
  // Draws the `count` triangles or quads `order` picks, in its order, in device pixels with finite
  // sums of corners and their finite corners within `box`, onto an image over the box.
  template <class Item>
  static QImage drawMapped(const Item* items, const std::uint32_t* order, std::size_t count, const CornerBox& box,
                           QPoint& origin, Kept* kept, Vectors vectors);
  // The device pixels a batch over `box` covers (empty when none).
  static QRect deviceBox(const CornerBox& box);
  // As drawMapped, straight into `image`, whose top-left pixel is the device pixel `origin`: over
  // what it holds, clipped to it.
  template <class Item>
  static void drawInto(QImage& image, QPoint origin, const Item* items, const std::uint32_t* order,
                       std::size_t count, const CornerBox& box, Vectors vectors);
  // Composites a batch's image at its device origin.
  static void composite(QPainter& painter, const QImage& image, QPoint origin);

  // Every pixel within `within` that the triangle can cover lies in this box (empty when a
  // corner is not finite).
  static QRect reachBox(const GouraudTri& tri, const QRect& within);
  // A clear canvas over `rect` in buffers kept per thread.
  static Canvas scratchCanvas(const QRect& rect);
  // The corners must be finite.
  static void drawFrontToBack(const GouraudTri& tri, const Canvas& canvas);
  // By the lanes of its pixel loops, the triangle moved by -shift.
  template <class Lanes>
  static void drawFrontToBackWith(const GouraudTri& tri, QPoint shift, const Canvas& canvas);
  // The same for a quad's two triangles, the one in front first.
  template <class Lanes>
  static void drawFrontToBackWith(const GouraudQuad& quad, QPoint shift, const Canvas& canvas);
  // Draws the `count` triangles or quads `order` picks, moved by -shift onto the canvas, from the
  // last to the first, front to back. Their sums of corners must be finite.
  template <class Item>
  static void drawAllFrontToBack(const Item* items, const std::uint32_t* order, std::size_t count, QPoint shift,
                                 const Canvas& canvas);
  // The same with AVX2 and BMI2, which the CPU must have.
  template <class Item>
  static void drawAllFrontToBackWide(const Item* items, const std::uint32_t* order, std::size_t count, QPoint shift,
                                     const Canvas& canvas);
  template <class Item>
  using DrawAll = void (*)(const Item*, const std::uint32_t*, std::size_t, QPoint, const Canvas&);
  // The widest of the two the CPU runs, no wider than `vectors`.
  template <class Item>
  static DrawAll<Item> frontToBackLoop(Vectors vectors);
  // Either, by the lanes of its pixel loops.
  template <class Lanes, class Item>
  static void drawAllFrontToBackWith(const Item* items, const std::uint32_t* order, std::size_t count, QPoint shift,
                                     const Canvas& canvas);
};

template <class Visit>
void TriangleRasterizer::forEachPixel(const GouraudTri& tri, const QRect& clip, Visit&& visit) {
  const QRect box = reachBox(tri, clip);
  if (box.isEmpty()) return;
  const Canvas canvas = scratchCanvas(box);
  drawFrontToBack(tri, canvas);
  // Every pixel drawn is opaque, so zero marks the ones left out.
  const quint32* row = canvas.pixels;
  for (int y = box.top(); y <= box.bottom(); ++y, row += canvas.stride) {
    for (int x = box.left(); x <= box.right(); ++x) {
      if (const quint32 argb = row[x - box.left()]) visit(x, y, argb);
    }
  }
}
