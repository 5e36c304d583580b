#include "theme/ixa_style.h"

IxaStyle::IxaStyle() : QProxyStyle(QStringLiteral("Fusion")) {}

int IxaStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const {
  if (hint == SH_Button_FocusPolicy) return Qt::TabFocus;
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}
