/*
 * Builds workbooks from cards and checks what other readers find in them: openpyxl cell by cell,
 * LibreOffice as displayed text, and an XML parser on the sheet's own bytes. The table of cases
 * pins which texts become numbers, which numbers carry the soles format and where each section
 * lands. Two properties then draw long texts and server-style numbers, and compare the written
 * cells with what went in. Cards are either filled by hand or read from a reply through
 * IxaAgentReply, so that the second path is checked from the server's JSON to the cell.
 */
#include "services/export/xlsx_workbook.h"

#include "core/json.h"
#include "independent_reader.h"
#include "services/assistant/ixa_agent_service_reply.h"

#include <QFile>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <rapidcheck/gtest.h>

namespace {

// Passed to every build, so the date cell is the same on each run: "2025-03-07 09:15:02".
const QDateTime kIssued(QDate(2025, 3, 7), QTime(9, 15, 2));

// What openpyxl sees in one cell: value as JSON, "number"/"text"/"empty", number format, bold.
struct SeenCell {
  Json value;
  std::string kind;
  std::string format;
};

using SeenSheet = std::map<std::string, SeenCell>;

SeenSheet readBack(const QByteArray& workbook) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("book.xlsx"));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(workbook);
  // Closed before the script runs, so that the buffered bytes are on disk when the other process
  // opens the file.
  file.close();
  const Json seen = IndependentReader::python(QStringLiteral("xlsx_cells.py"), {path});
  SeenSheet cells;
  // A reader that fails gives an empty map; the caller's ASSERT_FALSE(cells.empty()) then stops
  // before any at() could throw.
  if (!seen.is_object()) return cells;
  EXPECT_EQ(seen["title"], "Reporte Korvalis");
  // Opens without complaint: a reader that has to repair the styles warns here.
  EXPECT_EQ(seen["warnings"], Json::array()) << seen["warnings"].dump();
  for (const auto& [row, list] : seen["rows"].items()) {
    for (const Json& cell : list) {
      // Each cell arrives as reference, value, kind and format. Empty ones are dropped, so a
      // reference listed as absent passes both when the cell is not written and when it is written
      // without a value.
      if (cell[2] == "empty") continue;
      cells[cell[0].get<std::string>()] = {cell[1], cell[2].get<std::string>(), cell[3].get<std::string>()};
    }
  }
  return cells;
}

InsightCardModel cardTitled(const QString& title) {
  InsightCardModel card;
  card.id = QStringLiteral("c1");
  card.title = title;
  return card;
}

// The first card the assistant makes of a reply's cards.
InsightCardModel fromReply(const char* cards) {
  // Several parts of a reply can end up in this one card: the case with a kpi and a table expects
  // figures, a chart and table rows in the same sheet. A reply that yields no card gives an empty
  // one, and the expected cells are then not found.
  const QList<InsightCardModel> read = IxaAgentReply::readBackendCards(Json::parse(cards), {}, ReplyScrub{});
  return read.isEmpty() ? InsightCardModel{} : read.first();
}

// One expected cell: a number (with or without the soles format) or a text.
struct Expect {
  // For a number, soles false is a claim too: the test fails if the cell has the soles format. For
  // a text it is not looked at.
  std::string reference;
  Json value;
  bool soles = false;
};

// The expected cells are a selection; a written cell that is named neither in cells nor in absent
// goes unchecked.
struct WorkbookCase {
  std::string name;
  InsightCardModel card;
  std::vector<Expect> cells;
  // References that must hold nothing (rows or cells not written).
  std::vector<std::string> absent;
};

// GoogleTest prints the parameter through this overload, so a failure shows the case's name
// instead of the whole card.
void PrintTo(const WorkbookCase& c, std::ostream* out) { *out << c.name; }

std::vector<WorkbookCase> workbookCases() {
  std::vector<WorkbookCase> cases;
  {
    // The layout the references rely on: the title block takes rows 1 to 3, row 4 is blank, the
    // section heading is in row 5, the column headings in row 6 and the items from row 7. Sixteen
    // items end in row 22, which is why A23 must be absent.
    InsightCardModel card = cardTitled(QStringLiteral("Ventas de hoy"));
    card.items = {{QStringLiteral("Total"), QStringLiteral("S/ 1,234.50"), QStringLiteral("+12%"), {}},
                  {QStringLiteral("Devoluciones"), QStringLiteral("S/ -120"), {}, {}},
                  {QStringLiteral("Tickets"), QStringLiteral("15"), {}, {}},
                  {QStringLiteral("Con coma"), QStringLiteral("1,234"), {}, {}},
                  {QStringLiteral("Porcentaje"), QStringLiteral("12%"), {}, {}},
                  {QStringLiteral("Minúscula"), QStringLiteral("s/ 12"), {}, {}},
                  {QStringLiteral("Punto"), QStringLiteral("5."), {}, {}},
                  {QStringLiteral("Miles con punto"), QStringLiteral("S/ 1.250,50"), {}, {}},
                  {QStringLiteral("Miles con blanco"), QStringLiteral("S/ 2 500"), {}, {}},
                  {QStringLiteral("Precio por kilo"), QStringLiteral("S/ 21.455"), {}, {}},
                  {QStringLiteral("Código"), QStringLiteral("00123"), {}, {}},
                  {QStringLiteral("DNI"), QStringLiteral("01234567"), {}, {}},
                  {QStringLiteral("Cero"), QStringLiteral("0"), {}, {}},
                  {QStringLiteral("Medio"), QStringLiteral("-0.5"), {}, {}},
                  {QStringLiteral("Ventas en soles"), QStringLiteral("1500"), {}, {}},
                  {QStringLiteral("RUC"), QStringLiteral("20601234567"), {}, {}}};
    cases.push_back({"metric",
                     card,
                     {{"A5", "INDICADORES CLAVE"},
                      {"C6", "Variación / Estado"},
                      {"A7", "Total"},
                      {"B7", 1234.5, true},
                      {"C7", "+12%"},
                      {"D7", "-"},
                      {"B8", -120, true},
                      {"C8", "-"},
                      // A plain number is no amount unless its label says so.
                      {"B9", 15},
                      {"B10", "1,234"},
                      {"B11", "12%"},
                      {"B12", "s/ 12"},
                      {"B13", "5."},
                      // Money in a card is written as this system writes it: the point is the decimal mark.
                      {"B14", "S/ 1.250,50"},
                      {"B15", "S/ 2 500"},
                      {"B16", 21.455, true},
                      // A leading zero makes a code, which a number would lose.
                      {"B17", "00123"},
                      {"B18", "01234567"},
                      {"B19", 0},
                      {"B20", -0.5},
                      {"B21", 1500, true},
                      // An identity number stays as it is written.
                      {"B22", "20601234567"}},
                     {"A23"}});
  }
  {
    InsightCardModel card = cardTitled(QStringLiteral("Serie"));
    card.items = {{QStringLiteral("A"), QStringLiteral("1"), {}, {}}, {QStringLiteral("B"), QStringLiteral("2"), {}, {}}};
    // Three points with only two labels: the third point gets the made-up label "Ítem 3". One
    // blank row separates the sections, so the items end in row 8, the chart takes rows 10 to 14
    // and the table starts in row 16.
    card.chartPoints = QList<double>{3120, 2.5, 7};
    card.chartLabels = QStringList{QStringLiteral("Lun"), QStringLiteral("Mar")};
    card.tableColumns = QStringList{QStringLiteral("Producto"), QStringLiteral("Monto")};
    card.tableRows = QList<Json>{Json{{"Producto", "Pan"}, {"Monto", "S/ 10.00"}},
                                 Json{{"Producto", "Leche"}, {"Monto", 4.5}}};
    cases.push_back({"figures chart and table in order",
                     card,
                     {{"A10", "SERIE COMPARATIVA"},
                      {"B11", "Monto (S/)"},
                      {"A12", "Lun"},
                      {"B12", 3120},
                      {"B13", 2.5},
                      {"A14", "Ítem 3"},
                      {"B14", 7},
                      {"A16", "Producto"},
                      {"B16", "Monto"},
                      {"A17", "Pan"},
                      {"B17", 10, true},
                      {"A18", "Leche"},
                      {"B18", 4.5, true}},
                     {"A15", "A19"}});
  }
  {
    // With only a table there is no section heading, so the column headings are in row 5 and the
    // data starts in row 6. The RUC and DNI values come once as a number and once as a text, and
    // both must be written as text.
    InsightCardModel card = cardTitled(QStringLiteral("Clientes"));
    card.tableColumns = QStringList{QStringLiteral("Cliente"),    QStringLiteral("RUC"),         QStringLiteral("DNI"),
                                    QStringLiteral("Unidades"),   QStringLiteral("Monto (S/)"), QStringLiteral("Total soles"),
                                    QStringLiteral("Precio")};
    card.tableRows = QList<Json>{
        Json{{"Cliente", "Ana"}, {"RUC", 20601234567}, {"DNI", "12345678"}, {"Unidades", 120}, {"Monto (S/)", 4.5},
             {"Total soles", "80"}, {"Precio", "S/ 3.50"}},
        Json{{"Cliente", "Bo"}, {"RUC", "10456789012"}, {"DNI", 87654321}, {"Unidades", "35"}, {"Monto (S/)", "7"},
             {"Total soles", 1}, {"Precio", 2.5}}};
    // Soles where the column or the cell says so; other numbers plain; identity numbers as written.
    cases.push_back({"amounts only where soles are said",
                     card,
                     {{"B6", "20601234567"}, {"C6", "12345678"}, {"D6", 120}, {"E6", 4.5, true}, {"F6", 80, true},
                      {"G6", 3.5, true}, {"B7", "10456789012"}, {"C7", "87654321"}, {"D7", 35}, {"E7", 7, true},
                      {"F7", 1, true}, {"G7", 2.5, true}},
                     {}});
  }
  {
    InsightCardModel card = cardTitled(QStringLiteral("Sin columnas"));
    // Without tableColumns the keys of the first row become the columns. "Extra" appears only in
    // the second row and gets no column, so C5 and C7 stay empty, and the missing "Cliente" of
    // that row leaves A7 empty.
    card.tableRows = QList<Json>{Json{{"Cliente", "Ana"}, {"Deuda", "S/ 5"}},
                                 Json{{"Deuda", "S/ 7"}, {"Extra", "oculto"}}};
    cases.push_back({"table keys from the first row",
                     card,
                     {{"A5", "Cliente"}, {"B5", "Deuda"}, {"A6", "Ana"}, {"B6", 5, true}, {"B7", 7, true}},
                     {"A7", "C7", "C5"}});
  }
  {
    // A title made only of digits is written as a number, so B3 is expected as 2024 and not as
    // "2024".
    InsightCardModel card = cardTitled(QStringLiteral("2024"));
    cases.push_back({"empty card is the title block", card, {{"B3", 2024}, {"C3", "Fecha de emisión:"},
                     {"D3", "2025-03-07 09:15:02"}}, {"A5"}});
  }
  {
    InsightCardModel card = cardTitled(QStringLiteral("<Caja> & \"Ventas\" 'hoy'"));
    // XML 1.0 does not allow the control characters, the lone surrogate or U+FFFE, so they must be
    // dropped and the rest of the text kept. The tab is allowed and stays, and so do the blanks at
    // both ends.
    card.items = {{QStringLiteral("Nota\x01\x1F"), QStringLiteral("  con blancos  "), QStringLiteral("a\tb"), {}},
                  {QString(QChar(0xD800)) + QStringLiteral("x\uFFFE"), QStringLiteral("ok"), {}, {}}};
    cases.push_back({"hostile text",
                     card,
                     {{"B3", "<Caja> & \"Ventas\" 'hoy'"}, {"A7", "Nota"}, {"B7", "  con blancos  "}, {"C7", "a\tb"},
                      {"A8", "x"}},
                     {}});
  }
  {
    InsightCardModel card = cardTitled(QStringLiteral("No finitos"));
    // A point that is no finite number keeps its row and label but gets no value, so the third
    // point is still in row 13. "S/ 1e400" is too large for a double and stays a text.
    card.chartPoints = QList<double>{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1};
    card.items = {{QStringLiteral("Enorme"), QStringLiteral("S/ 1e400"), {}, {}}};
    cases.push_back({"not finite numbers leave empty cells", card, {{"A11", "Ítem 1"}, {"B13", 1}, {"B7", "S/ 1e400"}},
                     {"B11", "B12"}});
  }
  {
    // A spreadsheet program refuses or "repairs" a cell of more than 32,767 characters.
    InsightCardModel card = cardTitled(QStringLiteral("Notas largas"));
    card.items = {{QStringLiteral("Nota"), QString(40000, u'a'), {}, {}}};
    card.tableColumns = QStringList{QStringLiteral("Detalle")};
    card.tableRows = QList<Json>{Json{{"Detalle", std::string(40000, 'c')}},
                                 Json{{"Detalle", std::string(32765, 'b') + "\xF0\x9F\x98\x80" + std::string(10, 'z')}},
                                 Json{{"Detalle", std::string(32767, 'd')}}};
    const std::string ellipsis = "\xE2\x80\xA6";
    cases.push_back({"a cell ends in an ellipsis at the spreadsheet's limit",
                     card,
                     {{"B7", std::string(32766, 'a') + ellipsis},
                      {"A10", std::string(32766, 'c') + ellipsis},
                      // A character is never split.
                      {"A11", std::string(32765, 'b') + ellipsis},
                      {"A12", std::string(32767, 'd')}},
                     {}});
  }
  {
    // What the server sent is what the file holds, whatever the card shows: a price of 21.455 shown
    // "S/ 21.46" stays 21.455, in figures, in the chart drawn from them and in the table.
    const InsightCardModel card = fromReply(R"json([
        {"type": "kpi", "title": "Queso", "items": [{"label": "Precio por kilo", "value": "21.455", "format": "money"},
                                                    {"label": "Kilos", "value": 1.125}]},
        {"type": "table", "columns": [{"key": "p", "label": "Producto"}, {"key": "m", "label": "Precio", "format": "money"},
                                      {"key": "c", "label": "Código"}],
         "rows": [{"p": "Queso", "m": "21.455", "c": "00123"}, {"p": "Pan", "m": 1250.5, "c": "01234567"},
                  {"p": "Sal", "m": "-", "c": 7}]}])json");
    // The chart's points are drawn from the figures and carry no soles format, so B12 is expected
    // as a plain 21.455 although B7 is soles. A "-" in a money column stays text, and "00123"
    // keeps its zeros.
    cases.push_back({"a reply's figures and money cells as the server sent them",
                     card,
                     {{"B7", 21.455, true}, {"B8", 1.125}, {"B12", 21.455}, {"B13", 1.125}, {"A15", "Producto"},
                      {"B16", 21.455, true}, {"C16", "00123"}, {"B17", 1250.5, true}, {"C17", "01234567"},
                      {"B18", "-"}, {"C18", 7}},
                     {}});
  }
  {
    // A document's lines hold their quantities and prices, however the card groups them ("1,250").
    const InsightCardModel card = fromReply(R"json([{"type": "document", "title": "B001-00000123", "total": "3149.14",
        "voucher": {"items": [{"name": "Queso fresco", "quantity": "1.125", "price": "21.455", "unit_code": "KGM"},
                              {"name": "Arroz", "quantity": 1250, "price": 2.5, "subtotal": "3125"}]}}])json");
    // The first line comes without a subtotal, so F10 is worked out: 1.125 × 21.455 = 24.136875,
    // rounded to 24.14. The second line brings its own 3125. The quantities and prices beside them
    // are not rounded.
    cases.push_back({"a document's lines as the server sent them",
                     card,
                     {{"A7", "TOTAL"}, {"B7", 3149.14, true}, {"C9", "CANT."}, {"C10", 1.125}, {"E10", 21.455},
                      {"F10", 24.14}, {"C11", 1250}, {"E11", 2.5}, {"F11", 3125}},
                     {}});
  }
  {
    InsightCardModel card = cardTitled(QStringLiteral("Ancha"));
    QStringList columns;
    Json row = Json::object();
    // Twenty-eight columns go past Z, so the references continue with AA and AB: column 27 is AA,
    // column 28 is AB.
    for (int i = 1; i <= 28; ++i) {
      columns << QStringLiteral("C%1").arg(i);
      row[QStringLiteral("C%1").arg(i).toStdString()] = QStringLiteral("v%1").arg(i).toStdString();
    }
    card.tableColumns = columns;
    card.tableRows = QList<Json>{row};
    cases.push_back({"wide table", card, {{"Z6", "v26"}, {"AA6", "v27"}, {"AB5", "C28"}}, {}});
  }
  return cases;
}

// A long text as its length, a hash of it and its end, so that a failure does not print it whole.
Json digestOf(const Json& value) {
  // Values of up to 80 bytes are returned as they are, so short texts are compared and printed in
  // full. The test applies this to both sides, so long texts are compared by length, hash and last
  // eight characters.
  if (!value.is_string() || value.get_ref<const std::string&>().size() <= 80) return value;
  const std::string& text = value.get_ref<const std::string&>();
  return std::to_string(text.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(text)) + ", ending " +
         QString::fromStdString(text).right(8).toStdString();
}

class WorkbookCells : public ::testing::TestWithParam<WorkbookCase> {};

TEST_P(WorkbookCells, ReaderSeesTheCardsCells) {
  const WorkbookCase& c = GetParam();
  const SeenSheet cells = readBack(XlsxWorkbook::build(QStringLiteral("Centro"), c.card, QStringLiteral("Bodega Sol"), kIssued));
  ASSERT_FALSE(cells.empty());
  EXPECT_EQ(cells.at("A1").value, "KORVALIS - REPORTE EJECUTIVO (v0.9.4)");
  EXPECT_EQ(cells.at("B2").value, "Bodega Sol");
  EXPECT_EQ(cells.at("D2").value, "Centro");
  for (const Expect& e : c.cells) {
    SCOPED_TRACE(e.reference);
    // The assertion has to come before at(), which throws for a missing reference; ASSERT leaves
    // the test with the reference in the message.
    ASSERT_TRUE(cells.count(e.reference));
    const SeenCell& seen = cells.at(e.reference);
    if (e.value.is_number()) {
      EXPECT_EQ(seen.kind, "number");
      EXPECT_DOUBLE_EQ(seen.value.get<double>(), e.value.get<double>());
      // Compares two truths, so it fails in both directions: a soles amount without the format,
      // and a plain number that has it.
      EXPECT_EQ(seen.format == "\"S/\" #,##0.00", e.soles) << seen.format;
    } else {
      EXPECT_EQ(seen.kind, "text");
      EXPECT_EQ(digestOf(seen.value), digestOf(e.value));
    }
  }
  for (const std::string& reference : c.absent) EXPECT_FALSE(cells.count(reference)) << reference;
}

INSTANTIATE_TEST_SUITE_P(Cards, WorkbookCells, ::testing::ValuesIn(workbookCases()),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and needs them to differ, so two case names must not become
                           // equal once their other characters are replaced.
                           std::string name = info.param.name;
                           for (char& ch : name) if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// The sheet's XML, stored last and uncompressed in the workbook: after its name in its own header,
// before the archive's directory.
QByteArray sheetOf(const QByteArray& workbook) {
  // The first directory signature marks the end of the last stored entry. Searching backwards from
  // there finds the name in the sheet's own header, even if an earlier part of the workbook
  // mentions the same path; the XML then begins at the next declaration.
  const qsizetype directory = workbook.indexOf("PK\x01\x02");
  const qsizetype start = workbook.indexOf("<?xml", workbook.lastIndexOf("xl/worksheets/sheet1.xml", directory));
  return workbook.mid(start, directory - start);
}

// Pins the exact bytes, which the readers in the other tests would not notice: the line breaks,
// the style numbers and the form "20.0" for a whole amount. The last check also shows that sheetOf
// cuts right at the sheet's end.
TEST(XlsxWorkbook, SheetTextIsWrittenInTheFixedForm) {
  InsightCardModel card = cardTitled(QStringLiteral("Caja"));
  card.items = {{QStringLiteral("Total"), QStringLiteral("S/ 20"), {}, {}}};
  const QByteArray sheet = sheetOf(XlsxWorkbook::build(QStringLiteral("Centro"), card, QStringLiteral("Bodega"), kIssued));
  EXPECT_TRUE(sheet.contains("  <sheetData>\n<row r=\"1\"><c r=\"A1\" t=\"inlineStr\" s=\"1\"><is><t>KORVALIS - REPORTE "
                             "EJECUTIVO (v0.9.4)</t></is></c></row>\n"));
  EXPECT_TRUE(sheet.contains("<row r=\"7\"><c r=\"A7\" t=\"inlineStr\" s=\"0\"><is><t>Total</t></is></c>"
                             "<c r=\"B7\" s=\"4\"><v>20.0</v></c>"));
  EXPECT_TRUE(sheet.endsWith("</row>\n  </sheetData>\n</worksheet>"));
}

// Texts of a column's cells near a cell's limit, whatever their characters: every cell holds at
// most 32,767 UTF-16 units, keeps its characters whole, and is its text or the text's start ending
// in "…".
RC_GTEST_PROP(XlsxWorkbookProperty, EveryTextCellFitsACell, ()) {
  InsightCardModel card = cardTitled(QStringLiteral("Notas"));
  card.tableColumns = QStringList{QStringLiteral("Detalle")};
  QList<Json> rows;
  QStringList texts;
  // The count is drawn once and then counted down, giving one to three rows, as the upper end of
  // inRange is excluded.
  for (int row = *rc::gen::inRange(1, 4); row > 0; --row) {
    // Between 32,740 and 32,779 letters plus up to 39 pieces, so the lengths fall on both sides of
    // 32,767. An emoji counts as two units, which lets the limit land in the middle of one.
    QString text(*rc::gen::inRange(32740, 32780), u'a');
    for (int piece = *rc::gen::inRange(0, 40); piece > 0; --piece) text += *rc::gen::element(QStringLiteral("b"), QStringLiteral("ñ"), QStringLiteral("😀"), QStringLiteral(" "));
    texts << text;
    rows << Json{{"Detalle", text.toStdString()}};
  }
  card.tableRows = rows;
  QXmlStreamReader sheet(sheetOf(XlsxWorkbook::build(QStringLiteral("Centro"), card, QStringLiteral("Bodega"), kIssued)));
  QStringList cells;
  while (!sheet.atEnd()) {
    if (sheet.readNext() == QXmlStreamReader::StartElement && sheet.name() == QLatin1String("t")) cells << sheet.readElementText();
  }
  RC_ASSERT(!sheet.hasError());
  // The cells of the table come last.
  RC_ASSERT(cells.size() >= texts.size());
  // Drops the title block and the column heading, leaving one cell per text in the order of the
  // rows.
  cells = cells.mid(cells.size() - texts.size());
  for (qsizetype i = 0; i < texts.size(); ++i) {
    const QString& cell = cells[i];
    RC_ASSERT(cell.size() <= 32767);
    // A cell that differs from its text must have been shortened. The ellipsis takes one unit, so
    // 32,766 remain, or 32,765 when the next character is a pair that would be split; a shorter
    // rest means that too much was cut away.
    if (cell != texts[i]) {
      RC_ASSERT(cell.endsWith(QChar(0x2026)));
      const QString kept = cell.chopped(1);
      RC_ASSERT(texts[i].startsWith(kept));
      RC_ASSERT(!kept.back().isHighSurrogate());
      RC_ASSERT(kept.size() >= 32765);
    }
  }
}

// The cells of the written sheet by row number: column letters to whether the cell is a number and
// its text.
using WrittenRows = std::map<int, std::map<QString, std::pair<bool, QString>>>;

WrittenRows writtenRows(const QByteArray& workbook) {
  WrittenRows rows;
  QXmlStreamReader sheet(sheetOf(workbook));
  while (!sheet.atEnd()) {
    if (sheet.readNext() != QXmlStreamReader::StartElement || sheet.name() != QLatin1String("c")) continue;
    const QString reference = sheet.attributes().value(QLatin1String("r")).toString();
    // Text cells are written with a t attribute ("inlineStr") and number cells without one, so its
    // absence marks a number.
    const bool number = !sheet.attributes().hasAttribute(QLatin1String("t"));
    QString text;
    // Reads on to the end of this cell. The atEnd check also ends the loop when the parser hits an
    // error, which the EXPECT below then reports.
    while (!(sheet.readNext() == QXmlStreamReader::EndElement && sheet.name() == QLatin1String("c")) && !sheet.atEnd()) {
      if (sheet.isStartElement() && (sheet.name() == QLatin1String("v") || sheet.name() == QLatin1String("t"))) {
        text = sheet.readElementText();
      }
    }
    // Splits the reference at its first digit: "AB12" gives the column "AB" and the row 12.
    const qsizetype digits = reference.indexOf(QRegularExpression(QStringLiteral("[0-9]")));
    rows[reference.mid(digits).toInt()][reference.first(digits)] = {number, text};
  }
  EXPECT_FALSE(sheet.hasError());
  return rows;
}

// A decimal as a server writes it, plain ("-1250.5") and grouped ("-1,250.5"), and the number it is.
struct ServerDecimal {
  QString plain;
  QString grouped;
  double value = 0;
};

double decimalOf(const QString& plain) {
  const std::string text = plain.toStdString();
  double value = 0;
  // from_chars does not depend on the locale and gives the nearest double. It stops at the first
  // character that does not fit, so only the plain form may come here: "1,250" would give 1.
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

ServerDecimal serverDecimal() {
  const QString sign = *rc::gen::arbitrary<bool>() ? QStringLiteral("-") : QString();
  // Half of the draws stay below 2,000, around the point where grouping begins; the others go up
  // to 15 digits. With four decimals that is more than a double can hold, so the expected value is
  // the double nearest to the text.
  const qint64 whole = *rc::gen::oneOf(rc::gen::inRange<qint64>(0, 2000), rc::gen::inRange<qint64>(0, 1'000'000'000'000'000));
  QString fraction;
  for (int decimals = *rc::gen::inRange(0, 5); decimals > 0; --decimals) fraction += QChar(u'0' + *rc::gen::inRange(0, 10));
  const QString tail = fraction.isEmpty() ? QString() : u'.' + fraction;
  QString grouped = QString::number(whole);
  // Inserting from the right keeps the remaining positions valid: "1234567" becomes "1234,567" at
  // 4 and "1,234,567" at 1. The sign is added afterwards, so it is not counted as a digit.
  for (qsizetype at = grouped.size() - 3; at > 0; at -= 3) grouped.insert(at, u',');
  const QString plain = sign + QString::number(whole) + tail;
  return {plain, sign + grouped + tail, decimalOf(plain)};
}

// A number cell holding `value`; an identity number (8 or 11 digits) stays the text it is.
bool holds(const std::pair<bool, QString>& cell, double value) {
  if (!cell.first) {
    // A random number of 8 or 11 digits looks like an identity number, so 12345678 may come back
    // as text and still counts as held. The empty pair that stands for a missing cell has length 0
    // and is refused.
    const bool identity = (cell.second.size() == 8 || cell.second.size() == 11) &&
                          std::all_of(cell.second.begin(), cell.second.end(), [](QChar c) { return c.isDigit(); });
    return identity && decimalOf(cell.second) == value;
  }
  return decimalOf(cell.second) == value;
}

// Whatever form the server gives a number in (a JSON number, a decimal text, grouped, with "S/"),
// every figure, chart point and table cell of the workbook made of its reply holds that number.
RC_GTEST_PROP(XlsxWorkbookProperty, EveryNumberOfAReplyReadsBackAsTheServerSentIt, ()) {
  const auto written = [](const ServerDecimal& d, bool money) {
    // The same number in each form a server may use; for 1250.5 these are the JSON number,
    // "1250.5" and "1,250.5", and for money also "S/ 1,250.5" and "S/. 1250.5".
    std::vector<Json> forms{Json(d.value), JsonValues::fromQString(d.plain), JsonValues::fromQString(d.grouped)};
    if (money) {
      forms.push_back(JsonValues::fromQString(QStringLiteral("S/ ") + d.grouped));
      forms.push_back(JsonValues::fromQString(QStringLiteral("S/. ") + d.plain));
    }
    // An index rather than the value itself: a JSON value is no collection to show.
    return forms[*rc::gen::inRange<size_t>(0, forms.size())];
  };
  std::vector<double> figures, points, amounts, quantities;
  Json items = Json::array();
  // One money figure and one plain figure, in this order; figures[i] is later looked up in the
  // i-th row below the heading.
  for (const bool money : {true, false}) {
    const ServerDecimal d = serverDecimal();
    figures.push_back(d.value);
    items.push_back({{"label", money ? "Precio" : "Unidades"}, {"value", written(d, money)}, {"format", money ? "money" : ""}});
  }
  Json chart = Json::array();
  for (int n = *rc::gen::inRange(2, 5); n > 0; --n) {
    const ServerDecimal d = serverDecimal();
    points.push_back(d.value);
    chart.push_back({{"label", "P" + std::to_string(n)}, {"value", written(d, true)}});
  }
  Json rows = Json::array();
  for (int n = *rc::gen::inRange(1, 6); n > 0; --n) {
    const ServerDecimal amount = serverDecimal();
    const ServerDecimal quantity = serverDecimal();
    amounts.push_back(amount.value);
    quantities.push_back(quantity.value);
    // The quantity is sent as a JSON number or a plain decimal text, never grouped, because its
    // column is not declared as money.
    rows.push_back({{"p", "Producto " + std::to_string(n)},
                    {"m", written(amount, true)},
                    {"q", *rc::gen::arbitrary<bool>() ? Json(quantity.value) : JsonValues::fromQString(quantity.plain)}});
  }
  const Json reply = Json::array(
      {{{"type", "kpi"}, {"title", "Ventas"}, {"items", items}},
       {{"type", "chart"}, {"points", chart}},
       {{"type", "table"},
        {"columns", Json::array({{{"key", "p"}, {"label", "Producto"}},
                                 {{"key", "m"}, {"label", "Monto"}, {"format", "money"}},
                                 {{"key", "q"}, {"label", "Cantidad"}}})},
        {"rows", rows}}});
  const QList<InsightCardModel> cards = IxaAgentReply::readBackendCards(reply, {}, ReplyScrub{});
  RC_ASSERT(!cards.isEmpty());
  // The figures, the chart and the table are all looked up in the sheet of the first card, so the
  // three parts of the reply must have been joined in it.
  const WrittenRows sheet = writtenRows(XlsxWorkbook::build(QStringLiteral("Centro"), cards.first(), QStringLiteral("Bodega"), kIssued));
  const auto firstRowAfter = [&](const char* heading) {
    for (const auto& [row, cells] : sheet) {
      const auto a = cells.find(QStringLiteral("A"));
      if (a != cells.end() && a->second.second == QLatin1String(heading)) return row + 1;
    }
    // There is no row 0, so a missing heading makes the first lookup return an empty text cell,
    // which holds refuses: the property fails instead of passing over the section.
    return 0;
  };
  const auto cell = [&](int row, const char* column) {
    const auto r = sheet.find(row);
    if (r == sheet.end()) return std::pair<bool, QString>{};
    const auto c = r->second.find(QLatin1String(column));
    return c == r->second.end() ? std::pair<bool, QString>{} : c->second;
  };
  const int firstFigure = firstRowAfter("Concepto");
  for (size_t i = 0; i < figures.size(); ++i) {
    // Logged before the assertion, so a failing case shows the text that was actually written in
    // the cell.
    RC_LOG() << "figure " << i << ": " << cell(firstFigure + int(i), "B").second.toStdString() << std::endl;
    RC_ASSERT(holds(cell(firstFigure + int(i), "B"), figures[i]));
  }
  const int firstPoint = firstRowAfter("Periodo / Concepto");
  for (size_t i = 0; i < points.size(); ++i) {
    RC_LOG() << "point " << i << ": " << cell(firstPoint + int(i), "B").second.toStdString() << std::endl;
    RC_ASSERT(holds(cell(firstPoint + int(i), "B"), points[i]));
  }
  // The heading is matched as a whole, so rows named "Producto 1" and so on are not taken for it.
  const int firstRow = firstRowAfter("Producto");
  for (size_t i = 0; i < amounts.size(); ++i) {
    RC_LOG() << "row " << i << ": " << cell(firstRow + int(i), "B").second.toStdString() << " "
             << cell(firstRow + int(i), "C").second.toStdString() << std::endl;
    RC_ASSERT(holds(cell(firstRow + int(i), "B"), amounts[i]));
    RC_ASSERT(holds(cell(firstRow + int(i), "C"), quantities[i]));
  }
}

TEST(XlsxWorkbook, ColumnLettersAreBijectiveBase26) {
  // There is no zero digit, so the letters roll over after 26 and after 702 = 26 × 26 + 26: Z is
  // followed by AA, and ZZ by AAA.
  const std::pair<int, const char*> cases[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"}, {703, "AAA"}};
  for (const auto& [n, letters] : cases) EXPECT_EQ(XlsxWorkbook::columnLetters(n), QString::fromLatin1(letters)) << n;
}

TEST(XlsxWorkbook, LibreOfficeShowsTheTableAsTheCardShowsIt) {
  InsightCardModel card = cardTitled(QStringLiteral("Top productos"));
  card.tableColumns = QStringList{QStringLiteral("Producto"), QStringLiteral("Unidades"), QStringLiteral("Monto"),
                                  QStringLiteral("Proveedor")};
  card.tableRows = QList<Json>{
      Json{{"Producto", "Pan francés"}, {"Unidades", 120}, {"Monto", "S/ 1,250.00"}, {"Proveedor", 20601234567}},
      Json{{"Producto", "Leche, 1 L"}, {"Unidades", "35"}, {"Monto", "S/ 157.5"}, {"Proveedor", "01234567"}}};
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("top.xlsx"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(XlsxWorkbook::build(QStringLiteral("Centro"), card, QStringLiteral("Bodega Sol"), kIssued));
  file.close();
  // Formatted text as LibreOffice shows it, a blank line for row 4, the table from row 5.
  QStringList lines = IndependentReader::sheetAsCsv(path).split(u'\n');
  // Every line is as wide as the widest row; the empty fields at the end say nothing.
  for (QString& line : lines) {
    while (line.endsWith(u',')) line.chop(1);
  }
  ASSERT_GE(lines.size(), 7);
  EXPECT_EQ(lines[0], QStringLiteral("KORVALIS - REPORTE EJECUTIVO (v0.9.4)"));
  EXPECT_EQ(lines[1], QStringLiteral("Empresa:,Bodega Sol,Establecimiento:,Centro"));
  EXPECT_EQ(lines[2], QStringLiteral("Reporte:,Top productos,Fecha de emisión:,2025-03-07 09:15:02"));
  EXPECT_EQ(lines[4], QStringLiteral("Producto,Unidades,Monto,Proveedor"));
  // The quotes come from the CSV form, since the shown amount contains a comma. In the next line
  // "S/ 157.5" appears as "S/ 157.50", because the cell holds a number and the format adds the
  // second decimal.
  EXPECT_EQ(lines[5], QStringLiteral("Pan francés,120,\"S/ 1,250.00\",20601234567"));
  EXPECT_EQ(lines[6], QStringLiteral("\"Leche, 1 L\",35,S/ 157.50,01234567"));
}

}  // namespace
