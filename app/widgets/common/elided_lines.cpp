#include "widgets/common/elided_lines.h"

#include "core/text_bound.h"
#include "widgets/common/text_box.h"

#include <QFontMetricsF>
#include <QHash>
#include <QStringBuilder>
#include <QTextLayout>
#include <QTextOption>

namespace {

// Lines made lately, by font, width, count and the start of the text shown: a table repeats a text
// down its rows and a layout asks every row the same widths, while a line of colour emoji costs
// hundreds of letters to lay out. Few are kept, so a window dragged wider does not pile them up.
constexpr qsizetype kKeptLines = 64;

QHash<QString, QStringList>& made() {
  static QHash<QString, QStringList> lines;
  return lines;
}

}  // namespace

namespace ElidedLines {

QStringList of(const QString& text, const QFont& font, int width, int maxLines) {
  QStringList lines;
  if (width <= 0) return lines;
  QString flat = TextBound::shownStart(text, TextBox::of(font, width, maxLines));
  flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
  const QString key = font.key() % QChar(0) % QString::number(width) % QChar(0) % QString::number(maxLines) % QChar(0) % flat;
  if (const auto known = made().constFind(key); known != made().cend()) return *known;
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
  if (made().size() >= kKeptLines) made().clear();
  made().insert(key, lines);
  return lines;
}

}  // namespace ElidedLines
