#include "widgets/common/elided_lines.h"

#include "core/text_bound.h"
#include "widgets/common/text_box.h"

#include <QFontMetricsF>
#include <QHash>
#include <QStringBuilder>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

namespace {

// Lines made lately, by font, width, count and the start of the text shown: a table repeats a text
// down its rows and a layout asks every row the same widths, while a line of colour emoji costs
// hundreds of letters to lay out. Few are kept, so a window dragged wider does not pile them up.
constexpr qsizetype kKeptLines = 64;

QHash<QString, QStringList>& made() {
  static QHash<QString, QStringList> lines;
  return lines;
}

// Blanks closed up as QString::simplified does, but a no-break space stays: it holds an amount
// ("S/ 500.00") together.
QString closedUp(QStringView text) {
  QString result;
  result.reserve(text.size());
  for (const QChar c : text) {
    if (c == QChar(0x00A0) || !c.isSpace()) {
      result.append(c);
    } else if (!result.isEmpty() && result.back() != QLatin1Char(' ')) {
      result.append(QLatin1Char(' '));
    }
  }
  if (result.endsWith(QLatin1Char(' '))) result.chop(1);
  return result;
}

// The last line cut with "…", never inside a word a no-break space holds together: such a word,
// an amount, is left out whole rather than shown as "S…".
QString lastLine(QStringView rest, const QFont& font, int width) {
  const QString line = closedUp(rest);
  const QString shown = QFontMetricsF(font).elidedText(line, Qt::ElideRight, width);
  const qsizetype cut = shown.size() - 1;
  if (shown == line || cut < 0 || cut >= line.size() || shown.back() != QChar(0x2026) || line.at(cut) == QLatin1Char(' '))
    return shown;
  const qsizetype start = cut == 0 ? 0 : line.lastIndexOf(QLatin1Char(' '), cut - 1) + 1;
  qsizetype end = line.indexOf(QLatin1Char(' '), cut);
  if (end < 0) end = line.size();
  if (!QStringView(line).sliced(start, end - start).contains(QChar(0x00A0))) return shown;
  return line.left(start).trimmed() + QChar(0x2026);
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
      lines.append(lastLine(QStringView(flat).sliced(line.textStart()), font, width));
      break;
    }
    lines.append(flat.mid(line.textStart(), line.textLength()).trimmed());
  }
  layout.endLayout();
  if (made().size() >= kKeptLines) made().clear();
  made().insert(key, lines);
  return lines;
}

qsizetype identifierStart(const QString& text) {
  // Longer than any document number or sale id: a longer last word is a word, cut like the others.
  constexpr qsizetype kLongestIdentifier = 24;
  bool digit = false;
  for (qsizetype at = text.size() - 1; at >= 0 && at >= text.size() - kLongestIdentifier - 1; --at) {
    const QChar c = text.at(at);
    if (c == QLatin1Char(' ')) return digit && at > 0 && at < text.size() - 1 ? at : text.size();
    digit = digit || c.isDigit();
  }
  return text.size();
}

QString keepingEnd(const QString& text, const QFont& font, int width, qsizetype keptFrom) {
  const QString whole = of(text, font, width, 1).value(0);
  if (keptFrom <= 0 || keptFrom >= text.size() || !whole.endsWith(QChar(0x2026))) return whole;
  const QFontMetricsF metrics(font);
  const QString kept = text.sliced(keptFrom);
  const int room = width - int(std::ceil(metrics.horizontalAdvance(kept)));
  if (room < metrics.horizontalAdvance(QChar(0x2026))) return whole;
  return of(text.first(keptFrom), font, room, 1).value(0) + kept;
}

}  // namespace ElidedLines
