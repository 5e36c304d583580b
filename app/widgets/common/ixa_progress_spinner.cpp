#include "widgets/common/ixa_progress_spinner.h"

#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

namespace {
constexpr int kCycleMs = 1333;
}

IxaProgressSpinner::IxaProgressSpinner(int diameter, double strokeWidth, const QColor& color, QWidget* parent)
    : QWidget(parent), _strokeWidth(strokeWidth), _color(color), _turn(new QVariantAnimation(this)) {
  setFixedSize(diameter, diameter);
  setAttribute(Qt::WA_TranslucentBackground);
  _turn->setStartValue(0.0);
  _turn->setEndValue(1.0);
  _turn->setDuration(kCycleMs);
  _turn->setLoopCount(-1);
  connect(_turn, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  _turn->start();
}

void IxaProgressSpinner::paintEvent(QPaintEvent*) {
  const double phase = _turn->currentValue().toDouble();
  // The arc's length breathes between 30° and 270° while its start turns one and a half times; it
  // starts half grown so the first frame already reads as a spinner.
  const double sweep = 150.0 - 120.0 * std::sin(2.0 * M_PI * phase);
  const double start = 90.0 - phase * 540.0;

  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(_color, _strokeWidth);
  pen.setCapStyle(Qt::SquareCap);
  painter.setPen(pen);
  const double inset = _strokeWidth / 2.0;
  const QRectF arcBox = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  painter.drawArc(arcBox, qRound(start * 16), qRound(-sweep * 16));
}
