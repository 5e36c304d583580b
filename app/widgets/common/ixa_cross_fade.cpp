#include "widgets/common/ixa_cross_fade.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

void IxaCrossFade::start(QWidget* target, const QPixmap& before, int durationMs) {
  if (!target || before.isNull() || durationMs <= 0) return;
  // The picture was taken with any earlier fade in it, so the look does not jump back.
  if (IxaCrossFade* running = runningOver(target)) delete running;
  new IxaCrossFade(target, before, durationMs);
}

IxaCrossFade* IxaCrossFade::runningOver(const QWidget* target) {
  return target ? target->findChild<IxaCrossFade*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

IxaCrossFade::IxaCrossFade(QWidget* target, const QPixmap& before, int durationMs) : QWidget(target), _before(before) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  // A widget built just now is laid out later: the veil follows its size.
  target->installEventFilter(this);
  setGeometry(target->rect());
  auto* run = new QVariantAnimation(this);
  run->setStartValue(1.0);
  run->setEndValue(0.0);
  run->setDuration(durationMs);
  run->setEasingCurve(QEasingCurve::InOutQuad);
  connect(run, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    _opacity = value.toDouble();
    update();
  });
  connect(run, &QVariantAnimation::finished, this, &QObject::deleteLater);
  raise();
  show();
  run->start();
}

bool IxaCrossFade::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  if (watched == parent() && event->type() == QEvent::ChildAdded) raise();
  return QWidget::eventFilter(watched, event);
}

void IxaCrossFade::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setOpacity(_opacity);
  // A look that changed width (a heavier label) stays centred on the new one.
  const QSizeF size = _before.deviceIndependentSize();
  painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), _before);
}
