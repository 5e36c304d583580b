#pragma once
// A picture drawn once and kept while what it is drawn from holds: the halos under a figure at rest
// are the same on every frame, so each frame starts from a copy of them.
#include <QByteArray>
#include <QImage>
#include <functional>

class QPainter;

class KeptPicture {
 public:
  // The picture `draw` paints over a copy of `base`, or over a clear picture of `like`'s size,
  // format and pixel ratio when there is no base; drawn again only when `inputs` change. `inputs`
  // name everything the picture depends on, the base and the size included.
  const QImage& drawn(const QByteArray& inputs, const QImage& like, const QImage* base,
                      const std::function<void(QPainter&)>& draw);
  // Lets the picture go, as a hidden view keeps none.
  void drop();

 private:
  QImage _image;
  QByteArray _inputs;
};
