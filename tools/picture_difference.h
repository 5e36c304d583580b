#pragma once
// How far a new rendering of a picture is from an earlier one: the largest difference of any
// channel, the same away from edges (pixels next to a steep change in the earlier picture, where
// a different antialiasing moves coverage by design), and the peak signal-to-noise ratio over
// every channel of every pixel. Pictures of different sizes are compared over their common
// top-left part.
#include <QDir>
#include <QImage>
#include <QRect>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

struct PictureDifference {
  bool sameSize = true;
  QSize compared{};
  int pixels = 0;  // pixels that differ at all
  int largest = 0;
  int largestOffEdges = 0;
  QRect where{};
  double psnr = std::numeric_limits<double>::infinity();
};

inline int largestChannelDifference(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                   std::abs(qAlpha(a) - qAlpha(b))});
}

inline PictureDifference differenceOf(const QImage& earlier, const QImage& later) {
  PictureDifference result;
  result.sameSize = earlier.size() == later.size();
  const QRect common = earlier.rect() & later.rect();
  result.compared = common.size();
  // Premultiplied, as the pictures are laid over what is behind them: a faint pixel's colour counts
  // as much as it shows.
  const QImage before = earlier.copy(common).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage after = later.copy(common).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (common.isEmpty()) return result;
  // A channel that steps by more than this to a neighbour marks an edge.
  constexpr int kEdgeStep = 16;
  auto at = [&](int x, int y) { return reinterpret_cast<const QRgb*>(before.constScanLine(y))[x]; };
  auto onEdge = [&](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= before.width() || ny >= before.height()) continue;
        if (largestChannelDifference(at(x, y), at(nx, ny)) > kEdgeStep) return true;
      }
    }
    return false;
  };
  double squares = 0;
  for (int y = 0; y < before.height(); ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(before.constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(after.constScanLine(y));
    for (int x = 0; x < before.width(); ++x) {
      if (a[x] == b[x]) continue;
      for (int shift : {0, 8, 16, 24}) {
        const double d = double((a[x] >> shift) & 0xFF) - double((b[x] >> shift) & 0xFF);
        squares += d * d;
      }
      ++result.pixels;
      result.where |= QRect(x, y, 1, 1);
      const int largest = largestChannelDifference(a[x], b[x]);
      result.largest = std::max(result.largest, largest);
      if (largest > result.largestOffEdges && !onEdge(x, y)) result.largestOffEdges = largest;
    }
  }
  const double meanSquare = squares / (4.0 * before.width() * before.height());
  if (meanSquare > 0) result.psnr = 10 * std::log10(255.0 * 255.0 / meanSquare);
  return result;
}

// Lists, per picture of `oldFolder`, how the same picture in `newFolder` differs; returns how many differ.
inline int comparePictureFolders(const QString& oldFolder, const QString& newFolder) {
  int differing = 0;
  double lowestPsnr = std::numeric_limits<double>::infinity();
  int largestOffEdges = 0;
  const QStringList names = QDir(oldFolder).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
  QTextStream out(stdout);
  for (const QString& name : names) {
    const PictureDifference d =
        differenceOf(QImage(QDir(oldFolder).filePath(name)), QImage(QDir(newFolder).filePath(name)));
    if (!d.sameSize) out << name << ": size differs, compared over " << d.compared.width() << " x " << d.compared.height() << "\n";
    if (d.pixels == 0) continue;
    ++differing;
    lowestPsnr = std::min(lowestPsnr, d.psnr);
    largestOffEdges = std::max(largestOffEdges, d.largestOffEdges);
    out << name << ": " << d.pixels << " pixels, at most " << d.largest << " apart (" << d.largestOffEdges
        << " off edges), PSNR " << QString::number(d.psnr, 'f', 1) << " dB, within (" << d.where.x() << ", "
        << d.where.y() << ") " << d.where.width() << " x " << d.where.height() << "\n";
  }
  out << differing << " of " << names.size() << " pictures differ";
  if (differing > 0) {
    out << "; at most " << largestOffEdges << " apart off edges, lowest PSNR " << QString::number(lowestPsnr, 'f', 1)
        << " dB";
  }
  out << "\n";
  return differing;
}
