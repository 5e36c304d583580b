#include "mascot/held_figure_frame.h"

#include <QPainter>
#include <cstring>

namespace {

// Copies `rect` of one 32-bit image into the same place of another as large.
void copyPixels(const QImage& from, QImage& to, const QRect& rect) {
  const size_t rowBytes = size_t(rect.width()) * 4;
  const uchar* source = from.constBits() + rect.left() * 4;
  uchar* dest = to.bits() + rect.left() * 4;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    std::memcpy(dest + y * to.bytesPerLine(), source + y * from.bytesPerLine(), rowBytes);
  }
}

// Puts `region` of `over` over the same place of `target`, as large, both premultiplied. Each
// pixel blends on its own, so any region gives the whole picture's pixels there. Rect by rect:
// clipped to a region of many small rects, the painter walks every row of the picture.
void blendPixels(const QImage& over, QImage& target, const QRegion& region) {
  QImage whole(target.bits(), target.width(), target.height(), target.bytesPerLine(), target.format());
  const QImage source(over.constBits(), over.width(), over.height(), over.bytesPerLine(), over.format());
  QPainter painter(&whole);
  for (const QRect& rect : region) painter.drawImage(rect.topLeft(), source, rect);
}

}  // namespace

namespace HeldFigureFrame {

void compose(QImage& target, const QRegion& region, const QImage& under, const QImage& over,
             const std::function<void(QImage&)>& drawUnderOver) {
  const QRegion within = region & target.rect();
  for (const QRect& rect : within) copyPixels(under, target, rect);
  if (over.isNull()) return;
  drawUnderOver(target);
  blendPixels(over, target, within);
}

}  // namespace HeldFigureFrame
