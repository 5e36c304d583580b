/*
 * Reads PDFs back and lists where their layout breaks. read() finds the page objects and their
 * content streams, hands text operations to readText() and the other lines to readShape(), and
 * fills each page with boxes in points. popplerWords() takes the word boxes from pdftotext
 * instead, turned into the same coordinates, so problems() can judge words from either source. The
 * parsing leans on an exact form: uncompressed streams, one operation per line, tokens parted by
 * single blanks. If the writer's formatting changes, the patterns and token positions here must
 * follow.
 */
#include "pdf_layout.h"

#include "independent_reader.h"
#include "services/export/pdf_text.h"

#include <QRegularExpression>
#include <algorithm>

namespace PdfLayout {
namespace {

// Helvetica's ascender and descender in thousandths of the size, as poppler boxes a word.
constexpr double kAscender = 0.718;
constexpr double kDescender = 0.207;
// Positions are written to a tenth of a point.
constexpr double kSlack = 0.06;

// Undoes the escapes of a PDF string literal: "\(" gives "(" and "\205" the ellipsis. A backslash
// at the very end has nothing to escape and is kept.
QString unescaped(QStringView literal) {
  QString out;
  for (qsizetype i = 0; i < literal.size(); ++i) {
    if (literal[i] != u'\\' || i + 1 == literal.size()) {
      out += literal[i];
      continue;
    }
    const QChar next = literal[++i];
    if (next.isDigit()) {
      // An octal escape is taken as exactly three digits: 205 is 2*64 + 5 = 133, or 0x85. The
      // index then skips two more, and the loop's own step passes the third.
      const int code = literal.mid(i, 3).toInt(nullptr, 8);
      i += 2;
      // WinAnsi's 0x85 is the ellipsis.
      out += code == 0x85 ? QChar(0x2026) : QChar(code);
    } else {
      out += next;
    }
  }
  return out;
}

// Expects "BT", the font, the size and, as the last two tokens before "Td", the x and y of the
// baseline. What stands between size and position, such as a colour, is not looked at.
void readText(const QString& line, Page& page) {
  const qsizetype open = line.indexOf(QLatin1String(" Td ("));
  const QStringList head = line.left(open).split(u' ');
  const bool bold = head[1] == QLatin1String("/F2");
  const double size = head[2].toDouble();
  const double x = head[head.size() - 2].toDouble();
  const double y = head.last().toDouble();
  // The 5 skips " Td (" and the 7 drops the tail after the text, the length of ") Tj ET".
  const QString text = unescaped(QStringView(line).mid(open + 5, line.size() - open - 5 - 7));
  qsizetype start = 0;
  while (start < text.size()) {
    qsizetype end = text.indexOf(u' ', start);
    if (end < 0) end = text.size();
    // Blanks in a row make an empty stretch, which is no word but still counts in the width before
    // the next one.
    if (end > start) {
      const double left = x + PdfText::width(QStringView(text).left(start), size, bold);
      const double right = left + PdfText::width(QStringView(text).mid(start, end - start), size, bold);
      // The baseline is y, so the box reaches below it: at size 10 and y 100 it runs from 97.93 to
      // 107.18.
      page.words.append({text.mid(start, end - start), {left, y - kDescender * size, right, y + kAscender * size}});
    }
    start = end + 1;
  }
}

// Operands are counted back from the operator, so a colour set earlier on the line does no harm:
// "10 20 30 40 re f" becomes the box 10, 20 to 40, 60.
void readShape(const QString& line, Page& page) {
  QStringList tokens = line.split(u' ');
  if (line.endsWith(QLatin1String(" re f")) || line.endsWith(QLatin1String(" re S"))) {
    const qsizetype re = tokens.size() - 2;
    const double x = tokens[re - 4].toDouble(), y = tokens[re - 3].toDouble();
    page.shapes.append({x, y, x + tokens[re - 2].toDouble(), y + tokens[re - 1].toDouble()});
    return;
  }
  const qsizetype m = tokens.indexOf(QStringLiteral("m"));
  const qsizetype l = tokens.indexOf(QStringLiteral("l"));
  // Lines that draw nothing, such as a lone colour change, have no "m" or "l" and end here;
  // indexOf gives -1 for them.
  if (m < 2 || l < 2) return;
  const double x1 = tokens[m - 2].toDouble(), y1 = tokens[m - 1].toDouble();
  const double x2 = tokens[l - 2].toDouble(), y2 = tokens[l - 1].toDouble();
  // Sorted, so that left never exceeds right whichever way the line was drawn. A level or upright
  // line keeps two equal sides, which crosses() takes as the sign of a rule.
  page.shapes.append({std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
}

QString where(const Word& word) {
  return QStringLiteral("«%1» [%2, %3 - %4, %5]")
      .arg(word.text)
      .arg(word.box.left, 0, 'f', 1)
      .arg(word.box.bottom, 0, 'f', 1)
      .arg(word.box.right, 0, 'f', 1)
      .arg(word.box.top, 0, 'f', 1);
}

// Boxes must share more than kSlack in both directions. A word ending at 100.05 does not overlap
// one starting at 100; one ending at 100.10 does.
bool overlaps(const Box& a, const Box& b) {
  return a.left < b.right - kSlack && b.left < a.right - kSlack && a.bottom < b.top - kSlack && b.bottom < a.top - kSlack;
}

bool inside(const Box& word, const Box& shape) {
  return word.left >= shape.left - kSlack && word.right <= shape.right + kSlack && word.bottom >= shape.bottom - kSlack &&
         word.top <= shape.top + kSlack;
}

// A rule is crossed when it runs through the word; a box when the word is partly in it.
bool crosses(const Box& word, const Box& shape) {
  // Exact comparison works because both sides of a rule come from the same printed number. The
  // word must reach past the rule on both sides, so merely touching it is allowed.
  if (shape.left == shape.right) {
    return word.left < shape.left - kSlack && word.right > shape.left + kSlack && word.bottom < shape.top - kSlack &&
           word.top > shape.bottom + kSlack;
  }
  if (shape.bottom == shape.top) {
    return word.bottom < shape.bottom - kSlack && word.top > shape.bottom + kSlack && word.left < shape.right - kSlack &&
           word.right > shape.left + kSlack;
  }
  return overlaps(word, shape) && !inside(word, shape);
}

// The operations of a content stream, found by its object number.
QStringList operations(const QByteArray& pdf, const QString& number) {
  // The line break in front keeps object 2 from being found inside "12 0 obj".
  const qsizetype object = pdf.indexOf('\n' + number.toLatin1() + " 0 obj\n");
  const qsizetype stream = pdf.indexOf("stream\n", object);
  const qsizetype end = pdf.indexOf("\nendstream", stream);
  // One check covers all three searches; a stream that is not found adds no operations to its
  // page.
  if (object < 0 || stream < 0 || end < 0) return {};
  return QString::fromLatin1(pdf.mid(stream + 7, end - stream - 7)).split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace

QList<Page> read(const QByteArray& pdf) {
  QList<Page> pages;
  // Matches the page dictionary as text, so the order of its keys, the single blanks and a
  // whole-numbered MediaBox starting at 0 0 all matter. The third group is either one reference or
  // a bracketed list.
  static const QRegularExpression page(
      QStringLiteral("/Type /Page /Parent \\d+ 0 R /MediaBox \\[0 0 (\\d+) (\\d+)\\] /Contents (\\[[^\\]]*\\]|\\d+ 0 R)"));
  static const QRegularExpression reference(QStringLiteral("(\\d+) 0 R"));
  for (QRegularExpressionMatchIterator it = page.globalMatch(QString::fromLatin1(pdf)); it.hasNext();) {
    const QRegularExpressionMatch found = it.next();
    Page read;
    read.width = found.captured(1).toDouble();
    read.height = found.captured(2).toDouble();
    // A page may have several content streams, drawn one after the other.
    for (QRegularExpressionMatchIterator r = reference.globalMatch(found.captured(3)); r.hasNext();) {
      for (const QString& line : operations(pdf, r.next().captured(1))) {
        if (line.startsWith(QLatin1String("BT "))) {
          readText(line, read);
        } else {
          readShape(line, read);
        }
      }
    }
    pages.append(read);
  }
  return pages;
}

QList<QList<Word>> popplerWords(const QString& path) {
  // The final "-" makes pdftotext write to standard output, where the pages are parsed from.
  const IndependentReader::Run run =
      IndependentReader::run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
  static const QRegularExpression pageTag(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">"));
  static const QRegularExpression word(QStringLiteral(
      "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>"));
  QList<QList<Word>> pages;
  const QStringList parts = run.output.split(QStringLiteral("<page "));
  // Part 0 is what precedes the first page. Splitting removed the opening of the tag, so it is put
  // back for pageTag to match.
  for (qsizetype p = 1; p < parts.size(); ++p) {
    const QString page = QStringLiteral("<page ") + parts[p];
    const double height = pageTag.match(page).captured(2).toDouble();
    // Added before any word is found, so an empty page keeps its place and indexes still agree
    // with read().
    pages.append(QList<Word>());
    for (QRegularExpressionMatchIterator it = word.globalMatch(page); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      QString text = m.captured(5);
      text.replace(QLatin1String("&amp;"), QLatin1String("&")).replace(QLatin1String("&lt;"), QLatin1String("<"));
      text.replace(QLatin1String("&gt;"), QLatin1String(">")).replace(QLatin1String("&quot;"), QLatin1String("\""));
      // pdftotext measures down from the top edge, so yMax gives the bottom: on a page 842 high,
      // 100 to 110 becomes 732 to 742.
      pages.last().append({text, {m.captured(1).toDouble(), height - m.captured(4).toDouble(), m.captured(3).toDouble(),
                                  height - m.captured(2).toDouble()}});
    }
  }
  return pages;
}

QStringList problems(const Page& page) {
  QStringList found;
  const Box sheet{0, 0, page.width, page.height};
  for (qsizetype i = 0; i < page.words.size(); ++i) {
    const Word& word = page.words[i];
    if (!inside(word.box, sheet)) found << QStringLiteral("off the page: ") + where(word);
    // Starting after i compares each pair once and never a word with itself.
    for (qsizetype j = i + 1; j < page.words.size(); ++j) {
      if (overlaps(word.box, page.words[j].box)) found << QStringLiteral("over each other: ") + where(word) + u' ' + where(page.words[j]);
    }
    for (const Box& shape : page.shapes) {
      if (crosses(word.box, shape)) {
        found << QStringLiteral("across a shape's edge: ") + where(word) +
                     QStringLiteral(" [%1, %2 - %3, %4]").arg(shape.left).arg(shape.bottom).arg(shape.right).arg(shape.top);
      }
    }
  }
  return found;
}

}  // namespace PdfLayout
