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
#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <functional>
#include <type_traits>

class QPainter;

class ChartPicture {
 public:
  using Draw = std::function<void(QPainter&)>;
  // The area (logical pixels) that point `index` being selected or not changes.
  using SelectionArea = std::function<QRectF(int index)>;

  // Draws the picture again, in logical pixels, unless it was drawn last for this size, ratio,
  // background, look and selected point. When only the selected point moved and `selectionArea` is
  // given, draws again just the areas of the old and the new selected point: `draw` then paints
  // under a clip and may leave out what lies outside it. True when it drew.
  bool update(const QSize& size, qreal ratio, const QColor& background, const QByteArray& look, const Draw& draw,
              int selected = -1, const SelectionArea& selectionArea = {});
  // Shows the picture with its top left at `at`.
  void paint(QPainter& painter, const QPointF& at = {}) const;

  const QImage& image() const { return _image; }

 private:
  QImage _image;
  QColor _background;
  QByteArray _look;
  int _selected = -1;
};

// Pictures kept per colour of the selected point, so that moving the selection among colours seen
// before draws nothing; a series shows a dozen colours at most, the cap only bounds odd cases.
template <typename Pictures>
class PicturesPerColour {
 public:
  Pictures& operator[](const QColor& colour) {
    if (_pictures.size() >= 16 && !_pictures.contains(colour.rgba())) _pictures.clear();
    return _pictures[colour.rgba()];
  }

 private:
  QHash<QRgb, Pictures> _pictures;
};

namespace ChartPictureKey {

// Each value's bytes as they are: keys are built on every paint, so no stream encoding.
template <typename Value>
  requires std::is_trivially_copyable_v<Value>
void append(QByteArray& key, const Value& value) {
  key.append(reinterpret_cast<const char*>(&value), sizeof value);
}
inline void append(QByteArray& key, const QColor& colour) { append(key, colour.rgba64()); }
inline void append(QByteArray& key, const QString& text) {
  append(key, text.size());
  key.append(reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
}
template <typename Item>
void append(QByteArray& key, const QList<Item>& items) {
  append(key, items.size());
  if constexpr (std::is_trivially_copyable_v<Item>) {
    key.append(reinterpret_cast<const char*>(items.constData()), items.size() * qsizetype(sizeof(Item)));
  } else {
    for (const Item& item : items) append(key, item);
  }
}

}  // namespace ChartPictureKey

// The values a picture shows, as one comparable key.
template <typename... Parts>
QByteArray pictureKey(const Parts&... parts) {
  QByteArray key;
  (ChartPictureKey::append(key, parts), ...);
  return key;
}
