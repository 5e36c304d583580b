#include "widgets/common/sideways_scroll_area.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChildEvent>
#include <QFocusEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>
#include <cstdlib>
#include <functional>

namespace {

constexpr int kHintWidth = 30;
constexpr int kChevronDisc = 18;
const QColor kGreen(0x2A, 0x9D, 0x5C);

// One edge's sign that more of the row lies past it: a fade into the colour behind the row and a
// chevron in a green disc, which turns the row when clicked.
class EdgeHint : public QWidget {
 public:
  EdgeHint(Qt::Edge edge, std::function<void()> onClick, QWidget* parent)
      : QWidget(parent), _edge(edge), _onClick(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(edge == Qt::LeftEdge ? QStringLiteral("Ver anteriores") : QStringLiteral("Ver más"));
    hide();
  }

  void setFadeColour(const QColor& colour) {
    _fade = colour;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool before = _edge == Qt::LeftEdge;
    if (_fade.isValid()) {
      QLinearGradient fade(before ? QPointF(width(), 0) : QPointF(0, 0), before ? QPointF(0, 0) : QPointF(width(), 0));
      QColor clear = _fade;
      clear.setAlpha(0);
      fade.setColorAt(0, clear);
      fade.setColorAt(0.55, _fade);
      fade.setColorAt(1, _fade);
      painter.fillRect(rect(), fade);
    }
    const QRectF disc(before ? 2 : width() - kChevronDisc - 2, (height() - kChevronDisc) / 2.0, kChevronDisc, kChevronDisc);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kGreen);
    painter.drawEllipse(disc);
    const QPointF c = disc.center();
    const double tip = before ? -2.5 : 2.5;
    QPainterPath chevron;
    chevron.moveTo(c.x() - tip, c.y() - 4.5);
    chevron.lineTo(c.x() + tip, c.y());
    chevron.lineTo(c.x() - tip, c.y() + 4.5);
    painter.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(chevron);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) _onClick();
  }

 private:
  Qt::Edge _edge;
  std::function<void()> _onClick;
  QColor _fade;
};

}  // namespace

SidewaysScrollArea::SidewaysScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidgetResizable(true);
  setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  // Its items take the keys; the row itself would be a stop that shows nothing.
  setFocusPolicy(Qt::NoFocus);
  // The content comes to the viewport as a child: watching it catches every press on the row.
  watch(viewport());
  if (content != nullptr) {
    setWidget(content);
    // Set after: taking the content turns its background on.
    content->setAutoFillBackground(false);
  }
  _before = new EdgeHint(Qt::LeftEdge, [this] { turnBy(-viewport()->width() * 3 / 4); }, this);
  _after = new EdgeHint(Qt::RightEdge, [this] { turnBy(viewport()->width() * 3 / 4); }, this);
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &SidewaysScrollArea::placeHints);
  connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, &SidewaysScrollArea::placeHints);
}

void SidewaysScrollArea::setEdgeColour(const QColor& colour) {
  static_cast<EdgeHint*>(_before)->setFadeColour(colour);
  static_cast<EdgeHint*>(_after)->setFadeColour(colour);
}

bool SidewaysScrollArea::moreBefore() const { return horizontalScrollBar()->value() > horizontalScrollBar()->minimum(); }

bool SidewaysScrollArea::moreAfter() const { return horizontalScrollBar()->value() < horizontalScrollBar()->maximum(); }

QWidget* SidewaysScrollArea::edgeHint(Qt::Edge edge) const { return edge == Qt::LeftEdge ? _before : _after; }

void SidewaysScrollArea::placeHints() {
  const QRect area = viewport()->geometry();
  const int width = std::min(kHintWidth, area.width() / 3);
  _before->setGeometry(area.left(), area.top(), width, area.height());
  _after->setGeometry(area.right() + 1 - width, area.top(), width, area.height());
  _before->setVisible(moreBefore());
  _after->setVisible(moreAfter());
  _before->raise();
  _after->raise();
}

void SidewaysScrollArea::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  bringInSight();
  placeHints();
}

void SidewaysScrollArea::keepInSight(QWidget* item) {
  _inSight = item;
  bringInSight();
}

void SidewaysScrollArea::bringInSight() {
  if (!_inSight || !widget()) return;
  // The row's own layout places the item first: it may not have run since the row got its width.
  if (QLayout* row = widget()->layout()) row->activate();
  ensureWidgetVisible(_inSight, std::min(kHintWidth, viewport()->width() / 3), 0);
}

void SidewaysScrollArea::turnBy(int pixels) {
  QScrollBar* bar = horizontalScrollBar();
  bar->setValue(bar->value() + pixels);
}

void SidewaysScrollArea::wheelEvent(QWheelEvent* event) {
  // Either axis turns the row: a plain wheel only has the vertical one. A touch pad's pixels are
  // taken as they come, a wheel's notch (120) moves the row 60 pixels.
  const auto along = [](QPoint delta) { return delta.x() != 0 ? delta.x() : delta.y(); };
  const int step = event->pixelDelta().isNull() ? along(event->angleDelta()) / 2 : along(event->pixelDelta());
  const int before = horizontalScrollBar()->value();
  turnBy(-step);
  // A row already at its end in that direction lets the wheel scroll what holds it.
  event->setAccepted(horizontalScrollBar()->value() != before);
}

void SidewaysScrollArea::watch(QObject* object) {
  object->installEventFilter(this);
  for (QObject* child : object->children()) {
    if (child->isWidgetType()) watch(child);
  }
}

bool SidewaysScrollArea::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ChildAdded:
      if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType()) watch(child);
      break;
    case QEvent::FocusIn:
      // An item reached with the keys comes into sight; one pressed stays where the press found it.
      if (const auto reason = static_cast<QFocusEvent*>(event)->reason();
          watched != viewport() && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason))
        ensureWidgetVisible(static_cast<QWidget*>(watched));
      break;
    case QEvent::MouseButtonPress: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) _press = Press{int(mouse->globalPosition().x()), horizontalScrollBar()->value()};
      break;
    }
    case QEvent::MouseMove: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (!_press || !(mouse->buttons() & Qt::LeftButton)) break;
      const int moved = int(mouse->globalPosition().x()) - _press->globalX;
      if (!_press->dragging) {
        if (std::abs(moved) < QApplication::startDragDistance() || horizontalScrollBar()->maximum() == 0) break;
        _press->dragging = true;
        // The pressed chip lets go: the release that ends the drag is no click.
        if (auto* button = qobject_cast<QAbstractButton*>(watched)) button->setDown(false);
      }
      horizontalScrollBar()->setValue(_press->startValue - moved);
      return true;
    }
    case QEvent::MouseButtonRelease: {
      const bool dragged = _press && _press->dragging;
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) _press.reset();
      if (dragged) return true;
      break;
    }
    default:
      break;
  }
  return QScrollArea::eventFilter(watched, event);
}
