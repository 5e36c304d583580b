#include "services/export/xlsx_workbook.h"

#include "core/json.h"
#include "core/number_text.h"
#include "services/export/stored_zip_archive.h"

#include <cmath>
#include <string>
#include <variant>
#include <vector>

namespace {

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
    "</styleSheet>";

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

enum Style { kData = 0, kTitle = 1, kHeading = 2, kSection = 3, kAmount = 4 };

// A value of a row: a number as it is, or text that may still turn out to be an amount.
using CellValue = std::variant<double, QString>;

// XML 1.0 allows tab, LF, CR and the characters from U+0020 on, except the surrogate block when
// unpaired and U+FFFE/U+FFFF.
bool isXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

void appendEscaped(QByteArray& out, const QString& text) {
  bool plain = true;
  for (const QChar ch : text) {
    const char16_t c = ch.unicode();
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
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
      ++i;
    }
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
bool isPlainDecimal(const QString& text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  if (i < n && text[i] == u'-') ++i;
  const auto digits = [&] {
    const qsizetype start = i;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') ++i;
    return i > start;
  };
  if (!digits()) return false;
  if (i == n) return true;
  if (text[i] != u'.') return false;
  ++i;
  return digits() && i == n;
}

// The amount a text cell stands for: "S/ 1,234.50" and plain "15" or "-3.5" are amounts; "1,234"
// without the sign, "12%" and "s/ 12" stay text.
std::optional<double> amountOf(const QString& text) {
  const QString trimmed = text.trimmed();
  const bool soles = trimmed.startsWith(QLatin1String("S/"));
  if (!soles && !isPlainDecimal(trimmed)) return std::nullopt;
  QString clean = text;
  clean.remove(QLatin1String("S/")).remove(QLatin1String("s/")).remove(u',');
  clean = clean.trimmed();
  if (clean.isEmpty()) return std::nullopt;
  return JsonValues::parseDouble(clean);
}

class SheetWriter {
 public:
  explicit SheetWriter(qsizetype expectedBytes) {
    _sheet.reserve(expectedBytes);
    _sheet.append(kSheetHead);
  }

  void addRow(const QList<CellValue>& values, Style style = kData) {
    const QByteArray rowNumber = QByteArray::number(_row);
    _sheet.append("<row r=\"").append(rowNumber).append("\">");
    int column = 1;
    for (const CellValue& value : values) {
      const QByteArray reference = columnReference(column++) + rowNumber;
      if (const double* number = std::get_if<double>(&value)) {
        appendNumber(reference, style, *number);
        continue;
      }
      const QString& text = std::get<QString>(value);
      if (const std::optional<double> amount = amountOf(text)) {
        appendNumber(reference, style == kData ? kAmount : style, *amount);
      } else {
        appendText(reference, style, text);
      }
    }
    _sheet.append("</row>\n");
    ++_row;
  }

  QByteArray finish() {
    _sheet.append(kSheetTail);
    return std::move(_sheet);
  }

 private:
  QByteArray columnReference(int column) {
    if (column >= _letters.size()) _letters.resize(column + 1);
    if (_letters[column].isEmpty()) _letters[column] = XlsxWorkbook::columnLetters(column).toLatin1();
    return _letters[column];
  }

  void appendNumber(const QByteArray& reference, int style, double number) {
    if (!std::isfinite(number)) {
      appendText(reference, style, QString());
      return;
    }
    _sheet.append("<c r=\"").append(reference).append("\" s=\"").append(char('0' + style)).append("\"><v>");
    _sheet.append(NumberText::shortest(number).toLatin1());
    _sheet.append("</v></c>");
  }

  void appendText(const QByteArray& reference, int style, const QString& text) {
    _sheet.append("<c r=\"").append(reference).append("\" t=\"inlineStr\" s=\"").append(char('0' + style));
    // Leading or trailing blanks would be dropped by readers without the preserve mark.
    const bool edgeBlank = !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
    _sheet.append(edgeBlank ? "\"><is><t xml:space=\"preserve\">" : "\"><is><t>");
    appendEscaped(_sheet, text);
    _sheet.append("</t></is></c>");
  }

  QByteArray _sheet;
  int _row = 1;
  QList<QByteArray> _letters;
};

QString twoDigits(int value) { return QString::number(value).rightJustified(2, u'0'); }

QString issuedText(const QDateTime& at) {
  const QDate d = at.date();
  const QTime t = at.time();
  return QString::number(d.year()) + u'-' + twoDigits(d.month()) + u'-' + twoDigits(d.day()) + u' ' +
         twoDigits(t.hour()) + u':' + twoDigits(t.minute()) + u':' + twoDigits(t.second());
}

QString cellText(const Json& row, const std::string& column) {
  if (!row.is_object()) return {};
  const auto it = row.find(column);
  if (it == row.end() || it->is_null()) return {};
  return JsonValues::textForm(*it);
}

QStringList tableColumnsOf(const InsightCardModel& card) {
  if (card.tableColumns && !card.tableColumns->isEmpty()) return *card.tableColumns;
  QStringList keys;
  const Json& first = card.tableRows->first();
  if (first.is_object()) {
    for (auto it = first.begin(); it != first.end(); ++it) keys << QString::fromStdString(it.key());
  }
  return keys;
}

}  // namespace

QString XlsxWorkbook::columnLetters(int n) {
  QString letters;
  while (n > 0) {
    const int digit = (n - 1) % 26;
    letters.prepend(QChar(u'A' + digit));
    n = (n - 1) / 26;
  }
  return letters;
}

QByteArray XlsxWorkbook::build(const QString& establishmentName, const InsightCardModel& card,
                               const QString& companyName, const QDateTime& issuedAt) {
  const qsizetype tableRows = card.tableRows ? card.tableRows->size() : 0;
  SheetWriter sheet(4096 + tableRows * 512);
  sheet.addRow({QStringLiteral("KORVALIS - REPORTE EJECUTIVO (v0.9.4)")}, kTitle);
  sheet.addRow({QStringLiteral("Empresa:"), companyName, QStringLiteral("Establecimiento:"), establishmentName}, kHeading);
  sheet.addRow({QStringLiteral("Reporte:"), card.title, QStringLiteral("Fecha de emisión:"), issuedText(issuedAt)},
               kHeading);
  sheet.addRow({QString()});

  if (!card.items.isEmpty()) {
    sheet.addRow({QStringLiteral("INDICADORES CLAVE")}, kSection);
    sheet.addRow({QStringLiteral("Concepto"), QStringLiteral("Valor"), QStringLiteral("Variación / Estado"),
                  QStringLiteral("Detalle")},
                 kSection);
    for (const CardItem& item : card.items) {
      sheet.addRow({item.label, item.value, item.trend.value_or(QStringLiteral("-")), QStringLiteral("-")});
    }
    sheet.addRow({QString()});
  }

  if (card.chartPoints && !card.chartPoints->isEmpty()) {
    sheet.addRow({QStringLiteral("SERIE COMPARATIVA")}, kSection);
    sheet.addRow({QStringLiteral("Periodo / Concepto"), QStringLiteral("Monto (S/)")}, kSection);
    const QStringList labels = card.chartLabels.value_or(QStringList());
    for (qsizetype i = 0; i < card.chartPoints->size(); ++i) {
      const QString label = i < labels.size() ? labels[i] : QStringLiteral("Item ") + QString::number(i + 1);
      sheet.addRow({label, card.chartPoints->at(i)});
    }
    sheet.addRow({QString()});
  }

  if (tableRows > 0) {
    const QStringList columns = tableColumnsOf(card);
    QList<CellValue> header(columns.begin(), columns.end());
    sheet.addRow(header, kSection);
    std::vector<std::string> keys;
    for (const QString& column : columns) keys.push_back(column.toStdString());
    QList<CellValue> values;
    values.reserve(columns.size());
    for (const Json& row : *card.tableRows) {
      values.clear();
      for (const std::string& key : keys) values.append(cellText(row, key));
      sheet.addRow(values);
    }
  }

  return StoredZipArchive::build({
      {QStringLiteral("[Content_Types].xml"), QByteArray(kContentTypes)},
      {QStringLiteral("_rels/.rels"), QByteArray(kPackageRels)},
      {QStringLiteral("xl/workbook.xml"), QByteArray(kWorkbook)},
      {QStringLiteral("xl/_rels/workbook.xml.rels"), QByteArray(kWorkbookRels)},
      {QStringLiteral("xl/styles.xml"), QByteArray(kStyles)},
      {QStringLiteral("xl/worksheets/sheet1.xml"), sheet.finish()},
  });
}
