#pragma once
#include <QColor>
#include <QImage>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

// Whether what is drawn in `box` of `shot` is one icon in `ink` over `ground`: every pixel lies on
// the way from the ground to the ink (the icon's soft edges), and some are the ink itself. A colour
// emoji fails both.
inline ::testing::AssertionResult monochromeIcon(const QImage& shot, const QRect& box, const QColor& ground, const QColor& ink) {
  const double dr = ink.red() - ground.red(), dg = ink.green() - ground.green(), db = ink.blue() - ground.blue();
  const double span = dr * dr + dg * dg + db * db;
  int inked = 0;
  for (int y = box.top(); y <= box.bottom(); ++y) {
    for (int x = box.left(); x <= box.right(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      const double cr = c.red() - ground.red(), cg = c.green() - ground.green(), cb = c.blue() - ground.blue();
      const double t = std::clamp((cr * dr + cg * dg + cb * db) / span, 0.0, 1.0);
      const double off = std::hypot(cr - t * dr, cg - t * dg, cb - t * db);
      if (off > 40)
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << c.name().toStdString()
                                             << ", not on the way from " << ground.name().toStdString() << " to "
                                             << ink.name().toStdString();
      if (t > 0.85) ++inked;
    }
  }
  if (inked < 8) return ::testing::AssertionFailure() << "only " << inked << " pixels in " << ink.name().toStdString();
  return ::testing::AssertionSuccess();
}

