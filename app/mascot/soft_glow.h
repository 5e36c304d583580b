#pragma once
// Blurred discs for glows and soft shadows without an offscreen blur: a radial gradient that
// follows the profile of a disc convolved with a Gaussian.
#include <QColor>
#include <QPointF>

class QPainter;

namespace SoftGlow {

// Fills an ellipse of the given full width and height, blurred with `sigma` pixels.
void fillBlurredEllipse(QPainter& painter, QPointF centre, double width, double height, const QColor& colour,
                        double sigma);

// Coverage of a disc of radius `radius` blurred by `sigma`, at `distance` from its centre.
double blurredDiscCoverage(double radius, double sigma, double distance);

}  // namespace SoftGlow
