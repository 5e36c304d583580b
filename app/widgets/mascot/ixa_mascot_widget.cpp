#include "widgets/mascot/ixa_mascot_widget.h"

#include "core/clock.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

qint64 IxaMascotWidget::_lastUserTypingMs = 0;
int IxaMascotWidget::_userTypingCount = 0;
double IxaMascotWidget::_typingGazeX = 0;

IxaMascotWidget::IxaMascotWidget(MascotState state, double size, QWidget* parent)
    : QWidget(parent), _state(state), _size(size) {
  const int side = qRound(size);
  setFixedSize(side, side);
  setAttribute(Qt::WA_TranslucentBackground);
}

void IxaMascotWidget::notifyUserTyping(const QString& text) {
  if (text.trimmed().isEmpty()) {
    _lastUserTypingMs = 0;
    _typingGazeX = 0;
    return;
  }
  _lastUserTypingMs = Clock::instance().nowMs();
  ++_userTypingCount;
  const double gaze = (double(text.size() % 36) / 36.0) * 2.0 - 1.0;
  _typingGazeX = std::clamp(gaze, -0.88, 0.88);
}

void IxaMascotWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double s = _size;
  painter.scale(s / 100.0, s / 100.0);

  // A round head on a soft glow, two eyes and a smile, drawn on a 100 × 100 grid.
  QRadialGradient glow(QPointF(50, 54), 48);
  glow.setColorAt(0, QColor(0x00, 0xD6, 0x7D, 70));
  glow.setColorAt(1, QColor(0x00, 0xD6, 0x7D, 0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(glow);
  painter.drawEllipse(QPointF(50, 54), 48, 48);

  QLinearGradient body(QPointF(50, 16), QPointF(50, 88));
  body.setColorAt(0, QColor(0x3B, 0xC4, 0x7E));
  body.setColorAt(1, QColor(0x1E, 0x7F, 0x4A));
  painter.setBrush(body);
  painter.drawRoundedRect(QRectF(18, 18, 64, 66), 30, 30);

  painter.setBrush(QColor(0x0A, 0x0F, 0x1D));
  painter.drawRoundedRect(QRectF(26, 34, 48, 28), 14, 14);
  painter.setBrush(QColor(0x00, 0xE5, 0xFF));
  painter.drawEllipse(QPointF(40, 48), 5, 6);
  painter.drawEllipse(QPointF(60, 48), 5, 6);

  QPainterPath smile;
  smile.moveTo(41, 72);
  smile.quadTo(50, 78, 59, 72);
  painter.setPen(QPen(QColor(255, 255, 255, 220), 3, Qt::SolidLine, Qt::RoundCap));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(smile);
}
