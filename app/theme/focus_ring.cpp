#include "theme/focus_ring.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QWidget>

namespace {
constexpr qreal kAccentWidth = 2;
constexpr qreal kEdgeWidth = 2;
constexpr qreal kMaxRadius = 10;
constexpr char kPressableProperty[] = "ixaRingPressable";
constexpr char kRadiusProperty[] = "ixaRingRadius";

bool fromKeyboard(Qt::FocusReason reason) {
  return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

// The window leaving and coming back, or a menu over it, keeps the ring where it was.
bool passing(Qt::FocusReason reason) { return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason; }

// Whether `widget` carries a page's palette: one that sets the accent, as a style sheet's does not.
bool setsPage(const QWidget* widget) {
  return widget->testAttribute(Qt::WA_SetPalette) && widget->palette().isBrushSet(QPalette::Active, QPalette::Highlight);
}

// The page's palette: that of the outermost ancestor that carries one, as the application's page
// does inside the host's plain window. A sheet or screen laid over the page is the page's sibling
// in that window, so it takes the page's from there.
const QPalette& pagePalette(const QWidget* control) {
  const QWidget* window = control->window();
  const QWidget* page = nullptr;
  for (const QWidget* up = control->parentWidget(); up; up = up->isWindow() ? nullptr : up->parentWidget())
    if (setsPage(up)) page = up;
  if (!page)
    for (const QObject* child : window->children())
      if (const auto* widget = qobject_cast<const QWidget*>(child); widget && !widget->isWindow() && setsPage(widget)) {
        page = widget;
        break;
      }
  return (page ? page : window)->palette();
}

void paintRing(QPainter& painter, const QWidget* control, const QRectF& box) {
  const QPalette& page = pagePalette(control);
  const QRectF accent = box.adjusted(kAccentWidth / 2, kAccentWidth / 2, -kAccentWidth / 2, -kAccentWidth / 2);
  const QVariant named = control->property(kRadiusProperty);
  const qreal maxRadius = named.isValid() ? named.toReal() - kAccentWidth / 2 : kMaxRadius;
  const qreal radius = std::min(maxRadius, std::min(accent.width(), accent.height()) / 2);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(page.color(QPalette::Highlight), kAccentWidth));
  painter.drawRoundedRect(accent, radius, radius);
  // The edge inside the accent parts it from a fill of the same colour (a green button).
  const qreal inset = kAccentWidth / 2 + kEdgeWidth / 2;
  const QRectF edge = accent.adjusted(inset, inset, -inset, -inset);
  const qreal edgeRadius = std::max<qreal>(0, radius - inset);
  painter.setPen(QPen(page.color(QPalette::Window), kEdgeWidth));
  painter.drawRoundedRect(edge, edgeRadius, edgeRadius);
}
}  // namespace

void FocusRing::ringAround(QWidget* control, QWidget* pressable, qreal radius) {
  control->setProperty(kPressableProperty, QVariant::fromValue(QPointer<QWidget>(pressable)));
  control->setProperty(kRadiusProperty, radius);
}

QWidget* FocusRing::surfaceOf(QWidget* control) {
  if (QWidget* pressable = control->property(kPressableProperty).value<QPointer<QWidget>>()) return pressable;
  if (auto* area = qobject_cast<QAbstractScrollArea*>(control)) return area->viewport();
  return control;
}

void FocusRing::ringOn(QWidget* control) {
  if (control == _control) return;
  if (_control) surfaceOf(_control)->update();
  _control = control;
  if (_control) surfaceOf(_control)->update();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::FocusIn: {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (!widget || widget != QApplication::focusWidget()) break;
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (passing(reason) && widget == _control)
        surfaceOf(widget)->update();
      else
        ringOn(fromKeyboard(reason) ? widget : nullptr);
      break;
    }
    case QEvent::FocusOut:
      if (watched != _control) break;
      if (passing(static_cast<QFocusEvent*>(event)->reason()))
        surfaceOf(_control)->update();
      else
        ringOn(nullptr);
      break;
    case QEvent::Paint: {
      if (_painting || !_control || !_control->hasFocus() || watched != surfaceOf(_control)) break;
      // The control paints first, through every filter it has, so the ring lies over its look.
      auto* surface = static_cast<QWidget*>(watched);
      _painting = true;
      QCoreApplication::sendEvent(surface, event);
      _painting = false;
      QPainter painter(surface);
      paintRing(painter, _control, surface->rect());
      return true;
    }
    default: break;
  }
  return QObject::eventFilter(watched, event);
}
