/*
 * Caches one painted QImage under a byte key, so the draw callback runs only when the key differs
 * or no picture is held.
 */
#include "mascot/kept_picture.h"

#include <QPainter>
#include <cstring>

const QImage& KeptPicture::drawn(const QByteArray& inputs, const QImage& like, const QImage* base,
                                 const std::function<void(QPainter&)>& draw) {
  if (!_image.isNull() && inputs == _inputs) return _image;
  if (_image.size() != like.size() || _image.format() != like.format()) _image = QImage(like.size(), like.format());
  _image.setDevicePixelRatio(like.devicePixelRatio());
  if (base) {
    // Copies raw bytes, so `base` must match `like` in size, format and row stride.
    std::memcpy(_image.bits(), base->constBits(), size_t(_image.sizeInBytes()));
  } else {
    _image.fill(Qt::transparent);
  }
  QPainter painter(&_image);
  draw(painter);
  _inputs = inputs;
  return _image;
}

void KeptPicture::drop() {
  _image = QImage();
  _inputs.clear();
}
