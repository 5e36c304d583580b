#pragma once
// A translucent light card with a soft double shadow. The shadow is a blurred image made once per
// size and shared by every card of that size, so a chat full of cards paints cheaply.
#include <QImage>
#include <QWidget>

class QVBoxLayout;

class GlassCard : public QWidget {
  Q_OBJECT

 public:
  GlassCard(QWidget* child, int contentInset = 16, double borderRadius = 22, QWidget* parent = nullptr);

  // Room kept around the card for its shadow.
  static QMargins shadowMargins() { return {12, 8, 12, 20}; }
  // The shadow image for a card of `size` and corner radius (cached).
  static QImage shadowFor(QSize size, double borderRadius);
  static int cachedShadowCount();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double _borderRadius;
};
