#include "widgets/chat/glass_card.h"

#include <QCache>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>
#include <vector>

namespace {

// Three box blurs approximate a gaussian of the given radius on the alpha channel, in place. The
// columns are blurred all at once, row by row, keeping the few rows whose values are still needed:
// a tall card's shadow is a million pixels, six times over.
void blurAlpha(QImage& image, int radius) {
  const int w = image.width();
  const int h = image.height();
  if (radius < 1 || w == 0 || h == 0) return;
  const int box = std::max(1, int(std::lround(radius / 1.7)));
  const int span = 2 * box + 1;
  const auto rowAt = [&image](int y) { return reinterpret_cast<QRgb*>(image.scanLine(y)); };
  const auto setAlpha = [](QRgb& pixel, int alpha) { pixel = qRgba(qRed(pixel), qGreen(pixel), qBlue(pixel), alpha); };
  // The alpha values of the last box + 1 rows as they were before this pass wrote them.
  std::vector<int> kept(size_t(box + 1) * size_t(w));
  std::vector<int> sums(w);
  std::vector<int> line(w);
  for (int pass = 0; pass < 3; ++pass) {
    std::fill(sums.begin(), sums.end(), 0);
    for (int j = -box; j <= box; ++j) {
      const QRgb* row = rowAt(std::clamp(j, 0, h - 1));
      for (int x = 0; x < w; ++x) sums[x] += qAlpha(row[x]);
    }
    for (int y = 0; y < h; ++y) {
      QRgb* row = rowAt(y);
      int* before = kept.data() + size_t(y % (box + 1)) * w;
      for (int x = 0; x < w; ++x) before[x] = qAlpha(row[x]);
      for (int x = 0; x < w; ++x) setAlpha(row[x], sums[x] / span);
      if (y == h - 1) break;
      const QRgb* entering = rowAt(std::min(y + box + 1, h - 1));
      const int* leaving = kept.data() + size_t(std::max(y - box, 0) % (box + 1)) * w;
      for (int x = 0; x < w; ++x) sums[x] += qAlpha(entering[x]) - leaving[x];
    }
    for (int y = 0; y < h; ++y) {
      QRgb* row = rowAt(y);
      for (int x = 0; x < w; ++x) line[x] = qAlpha(row[x]);
      int sum = 0;
      for (int j = -box; j <= box; ++j) sum += line[std::clamp(j, 0, w - 1)];
      for (int x = 0; x < w; ++x) {
        setAlpha(row[x], sum / span);
        sum += line[std::min(x + box + 1, w - 1)] - line[std::max(x - box, 0)];
      }
    }
  }
}

// Paints one blurred rounded shape of `color`, moved down by `dy`, through `target`; `layer` is a
// scratch image of the canvas's size, so the layers of a shadow share one.
void paintShadowLayer(QPainter& target, QImage& layer, QRectF card, double radius, QColor color, int blur, int dy) {
  layer.fill(Qt::transparent);
  {
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(color.red(), color.green(), color.blue(), 255));
    painter.drawRoundedRect(card.translated(0, dy), radius, radius);
  }
  blurAlpha(layer, blur / 2);
  target.setOpacity(color.alphaF());
  target.drawImage(0, 0, layer);
}

// Costs are kilobytes: one tall card's shadow weighs as much as many small ones.
QCache<QString, QImage>& shadowCache() {
  static QCache<QString, QImage> cache(16 * 1024);
  return cache;
}

}  // namespace

GlassCard::GlassCard(QWidget* child, int contentInset, double borderRadius, QWidget* parent)
    : QWidget(parent), _borderRadius(borderRadius) {
  auto* layout = new QVBoxLayout(this);
  const QMargins shadow = shadowMargins();
  layout->setContentsMargins(shadow.left() + contentInset, shadow.top() + contentInset, shadow.right() + contentInset,
                             shadow.bottom() + contentInset);
  layout->addWidget(child);
  setAttribute(Qt::WA_TranslucentBackground);
}

namespace {

QImage paintedShadow(QSize size, double borderRadius) {
  const QRectF card = QRectF(QPointF(0, 0), QSizeF(size)).marginsRemoved(GlassCard::shadowMargins());
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QImage layer(size, QImage::Format_ARGB32);
  QPainter painter(&image);
  paintShadowLayer(painter, layer, card, borderRadius, QColor(0, 0, 0, 13), 20, 6);
  paintShadowLayer(painter, layer, card, borderRadius, QColor(0x00, 0xE5, 0xFF, 8), 10, 2);
  return image;
}

// Along a straight side of the card, farther than this from the canvas's ends, every line of the
// shadow across that side is the same: the margins, the corner, the layers' offsets and the
// blur's reach all lie within it.
int straightFrom(double borderRadius) { return int(std::ceil(borderRadius)) + 64; }

// Where line `at` of a side `length` long reads from in a canvas only `shortLength` long.
int sourceLine(int at, int length, int shortLength, int edge) {
  if (at < edge) return at;
  if (at >= length - edge) return at - (length - shortLength);
  return edge;
}

}  // namespace

QImage GlassCard::shadowFor(QSize size, double borderRadius) {
  const QString key = QStringLiteral("%1x%2r%3").arg(size.width()).arg(size.height()).arg(borderRadius);
  if (QImage* cached = shadowCache().object(key)) return *cached;
  // The shadow is painted on a canvas no longer than its corners need and stretched along the
  // straight sides, whose lines are all alike: a tall card costs what a small one does.
  const int edge = straightFrom(borderRadius);
  const QSize painted(std::min(size.width(), 2 * edge + 1), std::min(size.height(), 2 * edge + 1));
  QImage image = paintedShadow(painted, borderRadius);
  if (painted != size) {
    const QImage source = image;
    image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
      const QRgb* from = reinterpret_cast<const QRgb*>(source.constScanLine(sourceLine(y, size.height(), painted.height(), edge)));
      QRgb* to = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < size.width(); ++x) to[x] = from[sourceLine(x, size.width(), painted.width(), edge)];
    }
  }
  shadowCache().insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
  return image;
}

int GlassCard::cachedShadowCount() { return int(shadowCache().count()); }

void GlassCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.drawImage(0, 0, shadowFor(size(), _borderRadius));
  const QRectF card = QRectF(rect()).marginsRemoved(shadowMargins()).adjusted(0.75, 0.75, -0.75, -0.75);
  painter.setBrush(QColor(255, 255, 255, 224));
  painter.setPen(QPen(QColor(255, 255, 255, 153), 1.5));
  painter.drawRoundedRect(card, _borderRadius, _borderRadius);
}
