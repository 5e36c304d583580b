#pragma once
// Reads a view as it is painted: for every visible text view under a root, the strongest ink in its
// place against the colour most of its place shows (the ground behind the letters), as a contrast
// ratio. A text lost on its ground has no pixel that stands out from it.
#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <functional>

namespace TextContrast {

inline double luminance(QColor colour) {
  const auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

inline double ratio(QColor a, QColor b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Reading {
  QString name;
  QColor ground;
  QColor ink;
  double contrast = 21;
};

// The ground and strongest ink of `area` (in the picture's pixels).
inline Reading read(const QImage& picture, QRect area) {
  area &= picture.rect();
  Reading reading;
  QHash<QRgb, int> counts;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) ++counts[picture.pixel(x, y) | 0xFF000000u];
  if (counts.isEmpty()) return reading;
  QRgb ground = counts.begin().key();
  for (auto it = counts.begin(); it != counts.end(); ++it)
    if (it.value() > counts.value(ground)) ground = it.key();
  reading.ground = QColor::fromRgb(ground);
  reading.contrast = 1;
  reading.ink = reading.ground;
  for (auto it = counts.begin(); it != counts.end(); ++it) {
    const double r = ratio(QColor::fromRgb(it.key()), reading.ground);
    if (r > reading.contrast) {
      reading.contrast = r;
      reading.ink = QColor::fromRgb(it.key());
    }
  }
  return reading;
}

// Every visible view under `root` that `isText` calls a text, read in a picture of the root.
inline QList<Reading> readTexts(QWidget* root, const std::function<bool(QWidget*)>& isText) {
  const QImage picture = root->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const double scale = picture.devicePixelRatio();
  const QRect shown = root->rect();
  QList<Reading> readings;
  for (QWidget* view : root->findChildren<QWidget*>()) {
    if (!view->isVisibleTo(root) || !isText(view)) continue;
    // Only what shows: a view scrolled out of its area is not painted.
    QRect place(view->mapTo(root, QPoint(0, 0)), view->size());
    for (QWidget* up = view->parentWidget(); up && up != root; up = up->parentWidget())
      place &= QRect(up->mapTo(root, QPoint(0, 0)), up->size());
    place &= shown;
    if (place.width() < 4 || place.height() < 4) continue;
    Reading reading = read(picture, QRect((QPointF(place.topLeft()) * scale).toPoint(), (QSizeF(place.size()) * scale).toSize()));
    reading.name = QString::fromLatin1(view->metaObject()->className()) + QLatin1Char('#') + view->objectName();
    readings.append(reading);
  }
  return readings;
}

}  // namespace TextContrast
