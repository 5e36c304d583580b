#include "widgets/common/ixa_overlay_sheet.h"

#include "widgets/common/fresh_control_guard.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "widgets/common/sheet_focus_trap.h"

namespace {

// Room kept between a panel and the host's edges it does not lie against.
constexpr int kMargin = 16;

}  // namespace

IxaOverlaySheet::IxaOverlaySheet(QWidget* host, QWidget* panel, Edge edge, Sizing sizing)
    : QWidget(host), _host(host), _panel(panel), _edge(edge), _sizing(std::move(sizing)), _keyboard(new SheetFocusTrap(this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  // It takes the keyboard only when given it (opened, or nothing of the panel can hold it): a press
  // on the panel would otherwise take it from a field of the panel.
  setFocusPolicy(Qt::NoFocus);
  // A panel that shrinks uncovers the backdrop under a pointer half way through a double click.
  FreshControlGuard::watch(this);
  panel->setParent(this);
  host->installEventFilter(this);
  _place();
  show();
  raise();
  // A panel opened to be typed in names its field as its focus proxy, which takes the keyboard at once.
  if (QWidget* field = panel->focusProxy())
    field->setFocus(Qt::OtherFocusReason);
  else
    setFocus();
}

void IxaOverlaySheet::dismiss() {
  if (_closing) return;
  _closing = true;
  emit dismissed();
  close();
}

QSize IxaOverlaySheet::room(QSize host, Edge edge) {
  switch (edge) {
    case Edge::centre:
      return (host - QSize(2 * kMargin, 2 * kMargin)).expandedTo(QSize(0, 0));
    case Edge::bottom:
      return (host - QSize(0, kMargin)).expandedTo(QSize(0, 0));
    case Edge::left:
      break;
  }
  return host;
}

void IxaOverlaySheet::_place() {
  if (!_host) return;
  setGeometry(_host->rect());
  const QSize size = _sizing(_host->size()).boundedTo(room(_host->size(), _edge));
  // The room decides, whatever least size the panel was given (a fixed width, a layout's minimum
  // taken while it was a window of its own): what does not fit inside it scrolls or wraps.
  _panel->setMinimumSize(_panel->minimumSize().boundedTo(size));
  switch (_edge) {
    case Edge::bottom:
      _panel->setGeometry((width() - size.width()) / 2, height() - size.height(), size.width(), size.height());
      break;
    case Edge::left:
      _panel->setGeometry(0, 0, size.width(), height());
      break;
    case Edge::centre:
      _panel->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
      break;
  }
}

bool IxaOverlaySheet::event(QEvent* event) {
  // The panel asks for another size when its content changes (a dialog's next state).
  if (event->type() == QEvent::LayoutRequest) _place();
  return QWidget::event(event);
}

bool IxaOverlaySheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _host && event->type() == QEvent::Resize) _place();
  return QWidget::eventFilter(watched, event);
}

void IxaOverlaySheet::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), QColor(0, 0, 0, 110));
}

void IxaOverlaySheet::mousePressEvent(QMouseEvent* event) {
  if (!_panel->geometry().contains(event->position().toPoint())) dismiss();
}

void IxaOverlaySheet::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape)
    dismiss();
  else
    QWidget::keyPressEvent(event);
}

bool IxaOverlaySheet::focusNextPrevChild(bool next) { return _keyboard->focusNext(next); }
