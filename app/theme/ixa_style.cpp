#include "theme/ixa_style.h"

#include "theme/enter_presses_button.h"
#include "theme/focus_ring.h"
#include "theme/quiet_scroll_bar.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

namespace {

bool styledByItsView(const QScrollBar* bar) {
  for (const QWidget* view = bar; view; view = view->parentWidget()) {
    if (view->styleSheet().contains(QLatin1String("QScrollBar"))) return true;
  }
  return false;
}

}  // namespace

IxaStyle::IxaStyle()
    : QProxyStyle(QStringLiteral("Fusion")), _focusRing(new FocusRing(this)), _enterKey(new EnterPressesButton(this)) {}

int IxaStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const {
  if (hint == SH_Button_FocusPolicy) return Qt::TabFocus;
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void IxaStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const {
  // The focus ring marks the keys' place on its own; a second, fainter mark inside would compete.
  // A list keeps its mark on the current row, which no ring around the list shows.
  if (element == PE_FrameFocusRect && !qobject_cast<const QAbstractItemView*>(widget)) return;
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void IxaStyle::polish(QWidget* widget) {
  QProxyStyle::polish(widget);
  // A press on a control that takes no press focus hands it to the nearest holder that does: a
  // scroll area around a row of buttons would take the keyboard from the typing unseen.
  if (qobject_cast<QScrollArea*>(widget) && widget->focusPolicy() == Qt::StrongFocus) widget->setFocusPolicy(Qt::TabFocus);
  // Every bar is the thin one that shows its view's ground, whatever palette the window around the
  // view keeps: the default bar paints the light palette's groove into dark sheets. A bar that a
  // view styles itself keeps its own look.
  if (auto* bar = qobject_cast<QScrollBar*>(widget); bar && !styledByItsView(bar)) QuietScrollBar::apply(bar);
}

void IxaStyle::polish(QApplication* app) {
  QProxyStyle::polish(app);
  app->installEventFilter(_focusRing);
  app->installEventFilter(_enterKey);
}

void IxaStyle::unpolish(QApplication* app) {
  app->removeEventFilter(_enterKey);
  app->removeEventFilter(_focusRing);
  QProxyStyle::unpolish(app);
}
