#pragma once
// One frame of the flat persona portrait: a green shield leaf with a dark visor and two glowing
// eyes in the persona's colour, shaped by the expression name. A value: the avatar makes a new
// one on every tick and repaints when it differs from the last.
#include <QColor>
#include <QSizeF>
#include <QString>

class QPainter;

struct IxaShieldLeafEyesPainter {
  QColor color;
  // Eye brightness with the breathing already applied; it scales the glows.
  double brightness = 1;
  QString expression;
  // Animation angle, radians.
  double phase = 0;
  double gazeX = 0;
  double gazeY = 0;
  // 0 open .. 1 lids shut.
  double blink = 0;
  bool showGlow = true;

  void paint(QPainter& painter, QSizeF size) const;
  bool shouldRepaint(const IxaShieldLeafEyesPainter& old) const { return !(*this == old); }
  bool operator==(const IxaShieldLeafEyesPainter&) const = default;
};
