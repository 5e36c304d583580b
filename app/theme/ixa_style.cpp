#include "theme/ixa_style.h"

#include <QScrollArea>

IxaStyle::IxaStyle() : QProxyStyle(QStringLiteral("Fusion")) {}

int IxaStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const {
  if (hint == SH_Button_FocusPolicy) return Qt::TabFocus;
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void IxaStyle::polish(QWidget* widget) {
  QProxyStyle::polish(widget);
  // A press on a control that takes no press focus hands it to the nearest holder that does: a
  // scroll area around a row of buttons would take the keyboard from the typing unseen.
  if (qobject_cast<QScrollArea*>(widget) && widget->focusPolicy() == Qt::StrongFocus) widget->setFocusPolicy(Qt::TabFocus);
}
