#pragma once
// A circular progress indicator that spins without end: an arc that grows and shrinks as it turns.
#include <QColor>
#include <QWidget>

class QVariantAnimation;

class IxaProgressSpinner : public QWidget {
  Q_OBJECT

 public:
  IxaProgressSpinner(int diameter, double strokeWidth, const QColor& color, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double _strokeWidth;
  QColor _color;
  QVariantAnimation* _turn;
};
