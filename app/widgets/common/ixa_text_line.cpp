/*
 * Makes text labels that are coloured through a style sheet, which is why a colour is first
 * written out as text.
 */
#include "widgets/common/ixa_text_line.h"

#include "theme/ixa_theme.h"
#include "widgets/common/ixa_elided_label.h"

namespace IxaTextLine {

// Red, green and blue run to 255 but the opacity to 1: opaque red gives "rgba(255,0,0,1)".
QString css(const QColor& color) {
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alphaF());
}

QLabel* make(const QString& text, double size, int weight, const QColor& color, bool elided) {
  QLabel* label = elided ? new IxaElidedLabel(text) : new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setFont(IxaTheme::font(size, weight));
  if (color.isValid()) label->setStyleSheet(QStringLiteral("color:%1; background:transparent; border:none;").arg(css(color)));
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

}  // namespace IxaTextLine
