/*
 * Builds a one-sheet spreadsheet from an answer card. The package's fixed XML parts are constants,
 * and only the sheet is generated, by a writer that appends rows to one byte buffer and counts
 * rows and columns itself, so cells must be written left to right and top to bottom. Key figures,
 * chart series and table each appear only when the card has them. Text passes a reading step that
 * decides whether a cell becomes a number, money or plain text, unless the card kept the original
 * number, which then normally wins. The parts are finally packed into a ZIP archive.
 */
#include "services/export/xlsx_workbook.h"

#include "core/chart_series.h"
#include "core/ecma_pattern.h"
#include "core/json.h"
#include "core/machine_amount.h"
#include "core/number_text.h"
#include "services/export/stored_zip_archive.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <string>
#include <variant>
#include <vector>

namespace {

// The part names here must match the entry names that build() gives the archive.
const char kContentTypes[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
    "  <Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
    "  <Default Extension=\"xml\" ContentType=\"application/xml\"/>\n"
    "  <Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>\n"
    "  <Override PartName=\"/xl/worksheets/sheet1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>\n"
    "  <Override PartName=\"/xl/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>\n"
    "</Types>";

const char kPackageRels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
    "  <Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/>\n"
    "</Relationships>";

// The sheet's r:id points to the relationship with the same Id in kWorkbookRels; change both
// together.
const char kWorkbook[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">\n"
    "  <sheets>\n"
    "    <sheet name=\"Reporte Korvalis\" sheetId=\"1\" r:id=\"rId1\"/>\n"
    "  </sheets>\n"
    "</workbook>";

const char kWorkbookRels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
    "  <Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>\n"
    "  <Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>\n"
    "</Relationships>";

// The order of the cellXfs entries is what the Style enum counts on, and each count attribute must
// match its list. Number format ids below 164 are reserved for built-in formats. The first two
// fills are the ones spreadsheet programs expect in those places, so the document's own colours
// start at index 2.
const char kStyles[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">\n"
    "  <numFmts count=\"1\">\n"
    "    <numFmt numFmtId=\"164\" formatCode=\"&quot;S/&quot; #,##0.00\"/>\n"
    "  </numFmts>\n"
    "  <fonts count=\"4\">\n"
    "    <font><sz val=\"11\"/><color rgb=\"FF0F172A\"/><name val=\"Calibri\"/></font>\n"
    "    <font><b/><sz val=\"13\"/><color rgb=\"FFFFFFFF\"/><name val=\"Calibri\"/></font>\n"
    "    <font><b/><sz val=\"11\"/><color rgb=\"FF0F172A\"/><name val=\"Calibri\"/></font>\n"
    "    <font><b/><sz val=\"11\"/><color rgb=\"FFFFFFFF\"/><name val=\"Calibri\"/></font>\n"
    "  </fonts>\n"
    "  <fills count=\"4\">\n"
    "    <fill><patternFill patternType=\"none\"/></fill>\n"
    "    <fill><patternFill patternType=\"gray125\"/></fill>\n"
    "    <fill><patternFill patternType=\"solid\"><fgColor rgb=\"FF0F172A\"/></patternFill></fill>\n"
    "    <fill><patternFill patternType=\"solid\"><fgColor rgb=\"FF1E9E5A\"/></patternFill></fill>\n"
    "  </fills>\n"
    "  <borders count=\"2\">\n"
    "    <border><left/><right/><top/><bottom/><diagonal/></border>\n"
    "    <border>\n"
    "      <left style=\"thin\"><color rgb=\"FFCBD5E1\"/></left>\n"
    "      <right style=\"thin\"><color rgb=\"FFCBD5E1\"/></right>\n"
    "      <top style=\"thin\"><color rgb=\"FFCBD5E1\"/></top>\n"
    "      <bottom style=\"thin\"><color rgb=\"FFCBD5E1\"/></bottom>\n"
    "      <diagonal/>\n"
    "    </border>\n"
    "  </borders>\n"
    "  <cellStyleXfs count=\"1\">\n"
    "    <xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>\n"
    "  </cellStyleXfs>\n"
    "  <cellXfs count=\"5\">\n"
    "    <xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"1\" applyFont=\"1\" applyBorder=\"1\"/>\n"
    "    <xf numFmtId=\"0\" fontId=\"1\" fillId=\"2\" borderId=\"1\" applyFont=\"1\" applyFill=\"1\" "
    "applyBorder=\"1\"/>\n"
    "    <xf numFmtId=\"0\" fontId=\"2\" fillId=\"0\" borderId=\"0\" applyFont=\"1\"/>\n"
    "    <xf numFmtId=\"0\" fontId=\"3\" fillId=\"3\" borderId=\"1\" applyFont=\"1\" applyFill=\"1\" "
    "applyBorder=\"1\"/>\n"
    "    <xf numFmtId=\"164\" fontId=\"2\" fillId=\"0\" borderId=\"1\" applyNumberFormat=\"1\" applyFont=\"1\" "
    "applyBorder=\"1\"/>\n"
    "  </cellXfs>\n"
    "  <cellStyles count=\"1\">\n"
    "    <cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>\n"
    "  </cellStyles>\n"
    "</styleSheet>";

// Left open inside sheetData; rows are appended after it and kSheetTail closes it.
const char kSheetHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">\n"
    "  <cols>\n"
    "    <col min=\"1\" max=\"1\" width=\"32\" customWidth=\"1\"/>\n"
    "    <col min=\"2\" max=\"2\" width=\"26\" customWidth=\"1\"/>\n"
    "    <col min=\"3\" max=\"3\" width=\"34\" customWidth=\"1\"/>\n"
    "    <col min=\"4\" max=\"4\" width=\"34\" customWidth=\"1\"/>\n"
    "    <col min=\"5\" max=\"8\" width=\"20\" customWidth=\"1\"/>\n"
    "  </cols>\n"
    "  <sheetData>\n";

const char kSheetTail[] = "  </sheetData>\n</worksheet>";

// Each value is an index into cellXfs of kStyles. Cells write it as a single digit, so the values
// must stay below 10.
enum Style { kData = 0, kTitle = 1, kHeading = 2, kSection = 3, kAmount = 4 };

// A value of a row: a number as it is, or text that may still turn out to be an amount.
using CellValue = std::variant<double, QString>;

// XML 1.0 allows tab, LF, CR and the characters from U+0020 on, except the surrogate block when
// unpaired and U+FFFE/U+FFFF.
bool isXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// Text that needs no change is converted in one go; only the rest is rebuilt character by
// character.
void appendEscaped(QByteArray& out, const QString& text) {
  bool plain = true;
  for (const QChar ch : text) {
    const char16_t c = ch.unicode();
    // Everything from the surrogates upwards takes the slow path just to be checked, not because
    // it must change. Accented letters lie below that and stay on the fast one.
    if (c < 0x20 || c == '&' || c == '<' || c == '>' || c == '"' || c == '\'' || c >= 0xD800) {
      plain = false;
      break;
    }
  }
  if (plain) {
    out.append(text.toUtf8());
    return;
  }
  QString escaped;
  escaped.reserve(text.size() + 16);
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t c = text[i].unicode();
    // A valid pair is joined into one character; a lone half keeps its surrogate value and is
    // dropped by the check below.
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
      ++i;
    }
    // One forbidden character would make the whole sheet unreadable as XML, so it is left out:
    // "a", U+0001, "b" becomes "ab".
    if (!isXmlChar(c)) continue;
    switch (c) {
      case '&': escaped += QLatin1String("&amp;"); break;
      case '<': escaped += QLatin1String("&lt;"); break;
      case '>': escaped += QLatin1String("&gt;"); break;
      case '"': escaped += QLatin1String("&quot;"); break;
      case '\'': escaped += QLatin1String("&apos;"); break;
      default: escaped += QString::fromUcs4(&c, 1);
    }
  }
  out.append(escaped.toUtf8());
}

// "^-?\d+(\.\d+)?$" with ASCII digits, scanned by hand: it runs for every cell of large tables.
// A whole part with a leading zero other than a lone "0" ("00123", a DNI "01234567") is a code,
// not a number: as a number it would lose its zeros.
template <typename Text>
bool isPlainDecimal(const Text& text) {
  std::size_t i = 0;
  const auto n = std::size_t(text.size());
  if (i < n && text[i] == '-') ++i;
  const std::size_t wholeStart = i;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
    return i > start;
  };
  if (!digits()) return false;
  // The minus sign is not counted, so "-007" is refused as well, while "0.5" passes because its
  // whole part is one digit.
  if (text[wholeStart] == '0' && i - wholeStart > 1) return false;
  if (i == n) return true;
  if (text[i] != '.') return false;
  ++i;
  // Needs at least one digit after the point and nothing behind it: "12." and "1.2.3" are both
  // refused.
  return digits() && i == n;
}

// Spreadsheet programs refuse or "repair" a file with a longer text cell (UTF-16 units).
constexpr qsizetype kCellUnits = 32767;

// A text cut to what a cell holds, ending in "…" when cut, never inside a surrogate pair.
QString withinCell(const QString& text) {
  if (text.size() <= kCellUnits) return text;
  // One unit is kept free for the ellipsis: 32766 + 1 = 32767.
  qsizetype end = kCellUnits - 1;
  // If the last kept unit opens a surrogate pair, its other half would be cut off, so it goes too
  // and the result is one unit shorter.
  if (text.at(end - 1).isHighSurrogate()) --end;
  return text.first(end) + QChar(0x2026);
}

// The range from tab to CR also covers line feed, vertical tab and form feed.
bool isAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trimmedAscii(std::string_view text) {
  while (!text.empty() && isAsciiSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isAsciiSpace(text.back())) text.remove_suffix(1);
  return text;
}

// What a text cell stands for: money when it starts with "S/", written as this system writes it
// ("S/ 1,234.50", "S/ 21.455"); a number when it is plain ("15", "-3.5"); else text, as "1,234"
// without the sign, "12%", "s/ 12" and an identity number (a DNI of 8 digits, a RUC of 11), which
// is a name written in digits.
struct Reading {
  enum Kind { kText, kNumber, kSoles } kind = kText;
  // Means something only when kind is not kText.
  double value = 0;
};

template <typename Text>
bool isIdentityNumber(const Text& text) {
  // Only bare digits count: "1234.567" is 8 characters long too, but its point keeps it a number.
  if (text.size() != 8 && text.size() != 11) return false;
  return std::all_of(text.begin(), text.end(), [](auto c) { return c >= '0' && c <= '9'; });
}

// Expects text that isPlainAscii() has accepted, which makes the Latin-1 conversion below exact.
Reading readingOfAscii(std::string_view text) {
  const std::string_view trimmed = trimmedAscii(text);
  if (trimmed.substr(0, 2) == "S/") {
    const std::optional<double> amount = MachineAmount::read(QString::fromLatin1(trimmed.data(), qsizetype(trimmed.size())));
    // Text that starts with the sign but does not read as an amount stays text.
    return amount ? Reading{Reading::kSoles, *amount} : Reading{};
  }
  if (!isPlainDecimal(trimmed) || isIdentityNumber(trimmed)) return {};
  double value = 0;
  const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
  // A value out of range for a double stays text, and so does anything not consumed to its end.
  if (error != std::errc() || end != trimmed.data() + trimmed.size()) return {};
  return {Reading::kNumber, value};
}

// The same decision as readingOfAscii(), for text that is already a QString. The two must be
// changed together, or the same content would become a number in one cell and text in another.
Reading readingOf(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.startsWith(QLatin1String("S/"))) {
    const std::optional<double> amount = MachineAmount::read(trimmed);
    return amount ? Reading{Reading::kSoles, *amount} : Reading{};
  }
  if (!isPlainDecimal(trimmed) || isIdentityNumber(trimmed)) return {};
  const std::optional<double> value = JsonValues::parseDouble(trimmed);
  return value ? Reading{Reading::kNumber, *value} : Reading{};
}

// A column title or a key figure's label that says its numbers are soles ("Monto (S/)", "Total soles").
bool saysSoles(const QString& title) {
  // The word boundaries keep "soles" from matching inside a longer word such as "consoles".
  static const QRegularExpression soles = EcmaPattern::compile(QStringLiteral("S/|\\bsoles\\b"), EcmaPattern::Flag::IgnoreCase);
  return soles.match(title).hasMatch();
}

// Case matters here, as in the readings above: "s/ 12" does not count as money.
bool startsWithSoles(std::string_view text) { return trimmedAscii(text).substr(0, 2) == "S/"; }

bool isPlainAscii(std::string_view text) {
  for (const char c : text) {
    // The cast is needed because char may be signed, and a byte such as 0xC3 would then compare as
    // negative. Text accepted here can go into the XML without escaping.
    if (quint8(c) < 0x20 || quint8(c) >= 0x80 || c == '&' || c == '<' || c == '>' || c == '"' || c == '\'') return false;
  }
  return true;
}

// Builds the sheet's XML in one buffer. Every row lies between beginRow() and endRow(), and each
// cell takes the next column, so a missing value still needs an empty cell to keep the later ones
// in place.
class SheetWriter {
 public:
  // The expected size only saves regrowing the buffer; a wrong guess does no harm to the result.
  explicit SheetWriter(qsizetype expectedBytes) {
    _sheet.reserve(expectedBytes);
    _sheet.append(kSheetHead);
  }

  // Doubles are written as they are, but text still goes through the reading, so a text "15" ends
  // up as a number.
  void addRow(const QList<CellValue>& values, Style style = kData) {
    beginRow();
    for (const CellValue& value : values) {
      if (const double* number = std::get_if<double>(&value)) {
        numberCell(style, *number);
      } else {
        textCell(std::get<QString>(value), style);
      }
    }
    endRow();
  }

  void beginRow() {
    // Kept as bytes because every cell of the row repeats it in its reference.
    _rowNumber = QByteArray::number(_row);
    _column = 1;
    _sheet.append("<row r=\"").append(_rowNumber).append("\">");
  }

  void endRow() {
    _sheet.append("</row>\n");
    ++_row;
  }

  // `soles`: the cell's column (or label) says its numbers are soles.
  void textCell(const QString& text, Style style, bool soles = false) {
    const Reading reading = readingOf(text);
    if (reading.kind == Reading::kText) {
      stringCell(style, text);
    } else {
      numberCell(styleOf(reading, style, soles), reading.value);
    }
  }

  // The same rule on UTF-8 text straight from a reply, without a round trip through QString.
  void textCell(std::string_view utf8, Style style, bool soles = false) {
    // Text that needs escaping, or is too long for a cell, goes to the QString version, which
    // handles both.
    if (!isPlainAscii(utf8) || qsizetype(utf8.size()) > kCellUnits) {
      textCell(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())), style, soles);
      return;
    }
    if (const Reading reading = readingOfAscii(utf8); reading.kind != Reading::kText) {
      numberCell(styleOf(reading, style, soles), reading.value);
      return;
    }
    // Judged on the untrimmed text: the reading ignores blanks at the edges, but a text cell keeps
    // them.
    const bool edgeBlank = !utf8.empty() && (isAsciiSpace(utf8.front()) || isAsciiSpace(utf8.back()));
    openStringCell(style, edgeBlank);
    _sheet.append(utf8.data(), qsizetype(utf8.size()));
    _sheet.append("</t></is></c>");
  }

  void numberCell(int style, double number) {
    // NaN and infinity have no number form in the sheet, so they become an empty text cell and the
    // columns after them stay aligned.
    if (!std::isfinite(number)) {
      stringCell(style, QString());
      return;
    }
    openCell();
    // The leading quote closes the reference attribute that openCell() leaves open.
    _sheet.append("\" s=\"").append(char('0' + style)).append("\"><v>");
    _sheet.append(NumberText::shortest(number).toLatin1());
    _sheet.append("</v></c>");
  }

  // A cell written from `number`: the number itself, never its shown form ("S/ 21.46" for 21.455),
  // in the soles format where its shown form or its column says soles. An identity number stays
  // the name it is.
  void writtenCell(const QString& shown, std::optional<double> number, bool soles) {
    const QString trimmed = shown.trimmed();
    // Without a number the shown text is read like any other cell. An identity number takes the
    // same way even when a number came along, and the reading keeps it as text.
    if (!number || isIdentityNumber(trimmed)) {
      textCell(shown, kData, soles);
      return;
    }
    numberCell(soles || trimmed.startsWith(QLatin1String("S/")) ? kAmount : kData, *number);
  }

  // The soles format on data rows, only for money: a count, a code or a quantity stays a plain number.
  static int styleOf(const Reading& reading, Style style, bool soles) {
    // Titles and headings keep their look even when their text reads as a number, such as a column
    // titled "15".
    if (style != kData) return style;
    return reading.kind == Reading::kSoles || soles ? kAmount : kData;
  }

  QByteArray finish() {
    _sheet.append(kSheetTail);
    // Moves the buffer out, so this must be the last call on the writer.
    return std::move(_sheet);
  }

 private:
  void openCell() {
    // Letters are worked out once per column and reused on every later row. Columns count from 1,
    // so slot 0 stays unused.
    if (_column >= _letters.size()) _letters.resize(_column + 1);
    if (_letters[_column].isEmpty()) _letters[_column] = XlsxWorkbook::columnLetters(_column).toLatin1();
    // The attribute's closing quote is left to the caller, whose next piece begins with it.
    _sheet.append("<c r=\"").append(_letters[_column]).append(_rowNumber);
    ++_column;
  }

  void openStringCell(int style, bool edgeBlank) {
    openCell();
    _sheet.append("\" t=\"inlineStr\" s=\"").append(char('0' + style));
    // Leading or trailing blanks would be dropped by readers without the preserve mark.
    _sheet.append(edgeBlank ? "\"><is><t xml:space=\"preserve\">" : "\"><is><t>");
  }

  void stringCell(int style, const QString& whole) {
    const QString text = withinCell(whole);
    // Checked after the cut, because a shortened text ends in the ellipsis rather than in its own
    // last character.
    openStringCell(style, !text.isEmpty() && (text.front().isSpace() || text.back().isSpace()));
    appendEscaped(_sheet, text);
    _sheet.append("</t></is></c>");
  }

  QByteArray _sheet;
  // The sheet's rows count from 1; endRow() moves this on, so empty spacer rows use up a number
  // too.
  int _row = 1;
  QByteArray _rowNumber;
  int _column = 1;
  QList<QByteArray> _letters;
};

QString twoDigits(int value) { return QString::number(value).rightJustified(2, u'0'); }

// Put together by hand so that it does not depend on a locale; month, day and time parts are
// padded to two digits, 7 as "07".
QString issuedText(const QDateTime& at) {
  const QDate d = at.date();
  const QTime t = at.time();
  return QString::number(d.year()) + u'-' + twoDigits(d.month()) + u'-' + twoDigits(d.day()) + u' ' +
         twoDigits(t.hour()) + u':' + twoDigits(t.minute()) + u':' + twoDigits(t.second());
}

// A table value in its text form, or the number it was written from (`number`, NaN for none);
// absent and null are empty.
void tableCell(SheetWriter& sheet, const Json& row, const std::string& column, bool soles, double number) {
  // A row that is not an object has no columns at all, so each of its cells comes out empty.
  const auto it = row.is_object() ? row.find(column) : row.end();
  // A kept number counts only when the row really has the column; the shown text then just helps
  // to choose the format.
  if (it != row.end() && !std::isnan(number)) {
    sheet.writtenCell(JsonValues::textForm(*it), number, soles);
  } else if (it == row.end() || it->is_null()) {
    // The empty text still opens a cell, which holds the column's place.
    sheet.textCell(std::string_view(), kData);
  } else if (it->is_string()) {
    // The reply's UTF-8 bytes are used directly, which spares large tables a conversion per cell.
    sheet.textCell(std::string_view(it->get_ref<const std::string&>()), kData, soles);
  } else {
    sheet.textCell(JsonValues::textForm(*it), kData, soles);
  }
}

// A column holds soles when its title says so or any of its cells is written "S/ ...".
bool solesColumn(const QString& title, const std::string& key, const QList<Json>& rows) {
  // The title settles it cheaply; otherwise the rows are searched up to the first money cell. One
  // such cell puts the plain numbers of the whole column into the soles format.
  if (saysSoles(title)) return true;
  return std::any_of(rows.begin(), rows.end(), [&](const Json& row) {
    const auto it = row.is_object() ? row.find(key) : row.end();
    return it != row.end() && it->is_string() && startsWithSoles(it->get_ref<const std::string&>());
  });
}

QStringList tableColumnsOf(const InsightCardModel& card) {
  // Columns named by the card win and keep their order. Otherwise the keys of the first row are
  // used, so a key found only in later rows gets no column.
  if (card.tableColumns && !card.tableColumns->isEmpty()) return *card.tableColumns;
  QStringList keys;
  // Needs at least one row; build() calls this only when there is one.
  const Json& first = card.tableRows->first();
  if (first.is_object()) {
    for (auto it = first.begin(); it != first.end(); ++it) keys << QString::fromStdString(it.key());
  }
  return keys;
}

}  // namespace

QString XlsxWorkbook::columnLetters(int n) {
  QString letters;
  // Counts in base 26 without a zero digit, hence the n - 1. For 28: 27 % 26 = 1 gives "B", then
  // 27 / 26 = 1 gives "A", so "AB"; 26 is "Z" and 27 is "AA". Zero or less gives an empty text.
  while (n > 0) {
    const int digit = (n - 1) % 26;
    letters.prepend(QChar(u'A' + digit));
    n = (n - 1) / 26;
  }
  return letters;
}

QByteArray XlsxWorkbook::build(const QString& establishmentName, const InsightCardModel& card,
                               const QString& companyName, const QDateTime& issuedAt) {
  // A missing list and an empty one both count as no rows, and the table is then skipped.
  const qsizetype tableRows = card.tableRows ? card.tableRows->size() : 0;
  SheetWriter sheet(4096 + tableRows * 512);
  sheet.addRow({QStringLiteral("KORVALIS - REPORTE EJECUTIVO (v0.9.4)")}, kTitle);
  sheet.addRow({QStringLiteral("Empresa:"), companyName, QStringLiteral("Establecimiento:"), establishmentName}, kHeading);
  sheet.addRow({QStringLiteral("Reporte:"), card.title, QStringLiteral("Fecha de emisión:"), issuedText(issuedAt)},
               kHeading);
  // A row with one empty cell separates the blocks.
  sheet.addRow({QString()});

  if (!card.items.isEmpty()) {
    sheet.addRow({QStringLiteral("INDICADORES CLAVE")}, kSection);
    sheet.addRow({QStringLiteral("Concepto"), QStringLiteral("Valor"), QStringLiteral("Variación / Estado"),
                  QStringLiteral("Detalle")},
                 kSection);
    for (const CardItem& item : card.items) {
      sheet.beginRow();
      sheet.textCell(item.label, kData);
      // The number behind the shown value is preferred when the card has one, and the label
      // decides whether a plain number counts as money.
      sheet.writtenCell(item.value, item.number, saysSoles(item.label));
      sheet.textCell(item.trend.value_or(QStringLiteral("-")), kData);
      sheet.textCell(QStringLiteral("-"), kData);
      sheet.endRow();
    }
    sheet.addRow({QString()});
  }

  if (card.chartPoints && !card.chartPoints->isEmpty()) {
    sheet.addRow({QStringLiteral("SERIE COMPARATIVA")}, kSection);
    sheet.addRow({QStringLiteral("Periodo / Concepto"), QStringLiteral("Monto (S/)")}, kSection);
    const QStringList labels = card.chartLabels.value_or(QStringList());
    for (qsizetype i = 0; i < card.chartPoints->size(); ++i) {
      // value() gives an empty text when there are fewer labels than points, so a short label list
      // cannot run past its end.
      const QString label = ChartSeries::pointName(labels.value(i), i);
      sheet.addRow({label, card.chartPoints->at(i)});
    }
    sheet.addRow({QString()});
  }

  if (tableRows > 0) {
    const QStringList columns = tableColumnsOf(card);
    QList<CellValue> header(columns.begin(), columns.end());
    sheet.addRow(header, kSection);
    // Three lists in step, one entry per column, filled before the rows so that the title and
    // money checks run once per column instead of once per cell.
    std::vector<std::string> keys;
    std::vector<bool> soles;
    std::vector<const QList<double>*> numbers;
    for (const QString& column : columns) {
      keys.push_back(column.toStdString());
      soles.push_back(solesColumn(column, keys.back(), *card.tableRows));
      const auto kept = card.tableNumbers.constFind(column);
      // Points into the card's own map, which stays unchanged while the rows are written; null
      // means no numbers were kept for this column.
      numbers.push_back(kept == card.tableNumbers.constEnd() ? nullptr : &*kept);
    }
    for (qsizetype r = 0; r < tableRows; ++r) {
      sheet.beginRow();
      for (std::size_t i = 0; i < keys.size(); ++i) {
        // NaN stands for "no kept number", also when the kept list is shorter than the table;
        // tableCell() then falls back to the value in the row.
        const double number = numbers[i] && r < numbers[i]->size() ? numbers[i]->at(r) : std::nan("");
        tableCell(sheet, card.tableRows->at(r), keys[i], soles[i], number);
      }
      sheet.endRow();
    }
  }

  // The entry names repeat the paths used in the constant parts above, so renaming one means
  // changing it in both places. The sheet is finished here, after its last row.
  return StoredZipArchive::build({
      {QStringLiteral("[Content_Types].xml"), QByteArray(kContentTypes)},
      {QStringLiteral("_rels/.rels"), QByteArray(kPackageRels)},
      {QStringLiteral("xl/workbook.xml"), QByteArray(kWorkbook)},
      {QStringLiteral("xl/_rels/workbook.xml.rels"), QByteArray(kWorkbookRels)},
      {QStringLiteral("xl/styles.xml"), QByteArray(kStyles)},
      {QStringLiteral("xl/worksheets/sheet1.xml"), sheet.finish()},
  });
}
