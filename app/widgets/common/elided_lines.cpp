#include "widgets/common/elided_lines.h"

#include "core/text_bound.h"
#include "widgets/common/text_box.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>

namespace ElidedLines {

QStringList of(const QString& text, const QFont& font, int width, int maxLines) {
  QStringList lines;
  if (width <= 0) return lines;
  QString flat = TextBound::shownStart(text, TextBox::of(font, width, maxLines));
  flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
  QTextLayout layout(flat, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    if (lines.size() == maxLines - 1) {
      lines.append(QFontMetricsF(font).elidedText(flat.mid(line.textStart()).simplified(), Qt::ElideRight, width));
      break;
    }
    lines.append(flat.mid(line.textStart(), line.textLength()).trimmed());
  }
  layout.endLayout();
  return lines;
}

}  // namespace ElidedLines
