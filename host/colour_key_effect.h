#pragma once
// Under a compositor the floating window is translucent: this effect on the application's view
// turns the key colour into real transparency, frame by frame.
#include <QGraphicsEffect>

class ColourKeyEffect : public QGraphicsEffect {
  Q_OBJECT

 public:
  using QGraphicsEffect::QGraphicsEffect;

 protected:
  void draw(QPainter* painter) override;
};
