#pragma once
// A painted part of the chart block kept as an image between paints, drawn again only when what it
// shows changes, and shown with one image blit. The drawing runs on a thread of the shared pool:
// there Qt's raster engine fills each shape itself, where on the GUI thread it cuts every fill of
// more than about a hundred spans into pieces for that pool and waits for them.
//
// A picture over a transparent background blends onto the widget exactly as direct painting would
// wherever its shapes do not overlap; one whose shapes overlap is drawn over the opaque colour that
// lies under it (the panel), which makes it the same pixels as direct painting.
#include <QByteArray>
#include <QColor>
#include <QDataStream>
#include <QIODevice>
#include <QImage>
#include <QList>
#include <QRectF>
#include <functional>

class QPainter;

class ChartPicture {
 public:
  using Draw = std::function<void(QPainter&)>;

  // Draws the whole picture again, in logical pixels, unless it was drawn last for this size, ratio,
  // background and key. True when it drew.
  bool update(const QSize& size, qreal ratio, const QColor& background, const QByteArray& key, const Draw& draw);
  // Draws only `areas` (logical pixels) again for a new key, when the picture is otherwise current;
  // `draw` paints everything and the areas clip it. The caller vouches that nothing outside them
  // changes. False, drawing nothing, when the size, ratio or background differ.
  bool updateAreas(const QSize& size, qreal ratio, const QColor& background, const QList<QRectF>& areas,
                   const QByteArray& key, const Draw& draw);
  // Shows the picture with its top left at `at`.
  void paint(QPainter& painter, const QPointF& at = {}) const;

  const QImage& image() const { return _image; }
  const QByteArray& key() const { return _key; }

 private:
  bool fits(const QSize& size, qreal ratio, const QColor& background) const;

  QImage _image;
  QColor _background;
  QByteArray _key;
};

// The values a picture shows, as one comparable key.
template <typename... Parts>
QByteArray pictureKey(const Parts&... parts) {
  QByteArray key;
  QDataStream stream(&key, QIODevice::WriteOnly);
  (stream << ... << parts);
  return key;
}
