/*
 * Paints a soft-edged ellipse as one radial gradient whose stops sample a blur formula, so no
 * pixels are blurred.
 */
#include "mascot/soft_glow.h"

#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace SoftGlow {

double blurredDiscCoverage(double radius, double sigma, double distance) {
  if (sigma <= 0) return distance <= radius ? 1.0 : 0.0;
  const double k = 1.0 / (sigma * std::sqrt(2.0));
  // A Gaussian-blurred bar from -radius to radius, taken as the disc's profile: radius 10, sigma 2
  // and distance 10 give 0.5.
  return std::clamp(0.5 * (std::erf((radius - distance) * k) + std::erf((radius + distance) * k)), 0.0, 1.0);
}

void fillBlurredEllipse(QPainter& painter, QPointF centre, double width, double height, const QColor& colour,
                        double sigma) {
  const double rx = width / 2, ry = height / 2;
  if (rx <= 0 || ry <= 0 || colour.alpha() == 0) return;
  // Drawn as a circle of radius rx, squeezed vertically into the ellipse.
  const double squeeze = ry / rx;
  // Three sigma past the edge coverage is down to about 0.001, so the cut-off hardly shows; a
  // negative sigma adds nothing.
  const double extent = rx + 3 * std::max(sigma, 0.0);
  constexpr int kStops = 12;
  QRadialGradient gradient(QPointF(0, 0), extent);
  for (int i = 0; i <= kStops; ++i) {
    const double at = double(i) / kStops;
    QColor stop = colour;
    stop.setAlphaF(float(colour.alphaF() * blurredDiscCoverage(rx, sigma, at * extent)));
    gradient.setColorAt(at, stop);
  }
  painter.save();
  painter.translate(centre);
  // This squeezes the blur too: sigma across, but sigma * ry / rx down.
  painter.scale(1, squeeze);
  painter.setPen(Qt::NoPen);
  painter.setBrush(gradient);
  painter.drawEllipse(QPointF(0, 0), extent, extent);
  painter.restore();
}

}  // namespace SoftGlow
