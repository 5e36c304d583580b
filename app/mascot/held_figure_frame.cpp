#include "mascot/held_figure_frame.h"

#include <QPainter>
#include <cstring>

namespace {

// Copies `rect` of one 32-bit image into the same place of another as large.
void copyPixels(const QImage& from, QImage& to, const QRect& rect) {
  const size_t rowBytes = size_t(rect.width()) * 4;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    std::memcpy(to.scanLine(y) + rect.left() * 4, from.constScanLine(y) + rect.left() * 4, rowBytes);
  }
}

// Draws `rect` of `over` over the same place of `target`, as large: the pixels blend as they do
// wherever they are drawn, so any rect gives the whole picture's pixels there.
void blendPixels(const QImage& over, QImage& target, const QRect& rect) {
  uchar* first = target.bits() + rect.top() * target.bytesPerLine() + rect.left() * 4;
  QImage part(first, rect.width(), rect.height(), target.bytesPerLine(), target.format());
  const uchar* from = over.constBits() + rect.top() * over.bytesPerLine() + rect.left() * 4;
  QPainter painter(&part);
  painter.drawImage(0, 0, QImage(from, rect.width(), rect.height(), over.bytesPerLine(), over.format()));
}

}  // namespace

namespace HeldFigureFrame {

void compose(QImage& target, const QRegion& region, const QImage& under, const QImage& over,
             const std::function<void(QImage&)>& drawUnderOver) {
  const QRegion within = region & target.rect();
  for (const QRect& rect : within) copyPixels(under, target, rect);
  if (over.isNull()) return;
  drawUnderOver(target);
  for (const QRect& rect : within) blendPixels(over, target, rect);
}

}  // namespace HeldFigureFrame
