// Every word our PDF writers draw stays inside its box and the page, whatever the names: read
// back by poppler for the cases seen in shops, and by our own reading of the content streams for
// generated names.
#include "pdf_layout.h"
#include "services/export/pdf_report.h"
#include "services/export/pdf_text.h"
#include "services/export/pdf_writer.h"
#include "services/export/sale_document_pdf.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

namespace {

// A fixed moment, so that the reports do not depend on when the tests run.
const QDateTime kNow(QDate(2025, 3, 7), QTime(9, 15));

// A complete sale with one item. Only the two names vary here; the generated test overwrites
// further fields of the result.
SaleDocument saleDocument(const QString& tradeName, const QString& companyName) {
  SaleDocument doc;
  doc.ruc = QStringLiteral("20601234567");
  doc.tradeName = tradeName;
  doc.companyName = companyName;
  doc.establishmentAddress = QStringLiteral("Av. El Sol 345, Wanchaq");
  doc.phone = QStringLiteral("984 123 456");
  doc.documentTitle = QStringLiteral("BOLETA DE VENTA ELECTRÓNICA");
  doc.documentNumber = QStringLiteral("B001-00000123");
  doc.customerName = QStringLiteral("José Ñañez");
  doc.customerDocLabel = QStringLiteral("DNI");
  doc.customerDoc = QStringLiteral("45678912");
  doc.issueDate = QStringLiteral("07/03/2025");
  doc.issueTime = QStringLiteral("09:15:00");
  doc.paymentCondition = QStringLiteral("CONTADO");
  doc.paymentMethod = QStringLiteral("EFECTIVO");
  doc.trackingUrl = QStringLiteral("https://korvalis.pe/c/B001-123");
  doc.total = 120.5;
  doc.items = {{QStringLiteral("1"), QStringLiteral("Cemento Sol 42.5 kg"), QStringLiteral("2"), QStringLiteral("NIU"),
                QStringLiteral("60.25"), QStringLiteral("120.50")}};
  return doc;
}

InsightCardModel reportCard(const QString& title) {
  InsightCardModel card;
  card.id = QStringLiteral("r");
  card.title = title;
  card.items = {{QStringLiteral("Total vendido"), QStringLiteral("S/ 2,590.50"), QStringLiteral("+12%"), {}}};
  card.chartPoints = QList<double>{1250.5, 830};
  card.chartLabels = QStringList{QStringLiteral("Efectivo"), QStringLiteral("Yape")};
  card.tableColumns = QStringList{QStringLiteral("Producto"), QStringLiteral("Total")};
  QList<Json> rows;
  // Sixty rows push the table past the first page, which the test of the page count relies on.
  for (int i = 0; i < 60; ++i) rows << Json{{"Producto", "Cemento Sol"}, {"Total", "S/ 10.50"}};
  card.tableRows = rows;
  return card;
}

// The file has one fixed name, so each directory serves one document at a time. Returning destroys
// the QFile, which flushes and closes it before pdftotext opens the path; the directory must
// outlive that reading.
QString saved(const QTemporaryDir& dir, const QByteArray& pdf) {
  const QString path = dir.filePath(QStringLiteral("doc.pdf"));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(pdf);
  return path;
}

// The file's pages as poppler reads their words, with the shapes as we drew them.
QList<PdfLayout::Page> readByPoppler(const QByteArray& pdf) {
  QTemporaryDir dir;
  // Our own reading supplies the page sizes and shapes, which pdftotext does not give here; its
  // words are then replaced by poppler's.
  QList<PdfLayout::Page> pages = PdfLayout::read(pdf);
  const QList<QList<PdfLayout::Word>> words = PdfLayout::popplerWords(saved(dir, pdf));
  EXPECT_EQ(words.size(), pages.size());
  // EXPECT_EQ does not stop the test, so the shorter list sets the bound when the page counts
  // differ.
  for (qsizetype p = 0; p < std::min(pages.size(), words.size()); ++p) pages[p].words = words[p];
  return pages;
}

// Joins the words in the reader's order with single blanks, so a name wrapped over several lines
// can still be found as one phrase.
QString allWords(const PdfLayout::Page& page) {
  QStringList words;
  for (const PdfLayout::Word& word : page.words) words << word.text;
  return words.join(u' ');
}

// The result points into the page's own list, so it holds only while that page lives unchanged.
// Null means that no word has exactly this text.
const PdfLayout::Word* find(const PdfLayout::Page& page, const QString& text) {
  for (const PdfLayout::Word& word : page.words) {
    if (word.text == text) return &word;
  }
  return nullptr;
}

// Our widths are the ones poppler measures with, letter by letter, in both fonts.
TEST(PdfLayout, GlyphWidthsAreTheReadersOwn) {
  QString letters;
  // Starts after the blank, which would not be read back as a word.
  for (char16_t c = 0x21; c <= 0xFF; ++c) {
    // Letters the cleaning keeps as they are.
    if (PdfText::plain(QString(QChar(c))) == QString(QChar(c))) letters += QChar(c);
  }
  // A page per letter, once in each font, far apart.
  QList<QByteArray> pages;
  for (const QChar letter : letters) {
    PdfContent content;
    for (const PdfFont& font : {kHelvetica, kHelveticaBold}) {
      content.text(font, QStringLiteral("0 0 0"), {font.bold ? "300" : "20", "400", 250, "100"}, QString(letter));
    }
    pages << content.text();
  }
  QTemporaryDir dir;
  const QList<QList<PdfLayout::Word>> read = PdfLayout::popplerWords(saved(dir, PdfDocument::assemble(pages)));
  // Page i stands for letter i below, so a missing page must end the test before the indexes go
  // astray.
  ASSERT_EQ(read.size(), letters.size());
  for (qsizetype i = 0; i < letters.size(); ++i) {
    ASSERT_EQ(read[i].size(), 2) << i;
    for (const PdfLayout::Word& word : read[i]) {
      // The regular letter is drawn at 20 and the bold one at 300, so a limit between them tells
      // the fonts apart without relying on the order of the words.
      const bool bold = word.box.left > 200;
      // At size 100 a thousandth of the size is 0.1 points, so a tolerance of 0.01 catches a width
      // table that is off by a single unit.
      EXPECT_NEAR(word.box.right - word.box.left, PdfText::width(QString(letters[i]), 100, bold), 0.01)
          << QString(letters[i]).toStdString() << (bold ? " bold" : " regular");
    }
  }
}

// A long trade name wraps left of the document box instead of running over the R.U.C. and off
// the page.
TEST(PdfLayout, LongTradeNameStaysLeftOfTheDocumentBox) {
  const QString name = QStringLiteral("Distribuidora Comercial Ferretera y Multiservicios Ñandú & Hermanos del Sur");
  const QList<PdfLayout::Page> pages =
      readByPoppler(SaleDocumentPdf::build(saleDocument(name, QStringLiteral("Ferretera del Sur S.A.C.")), QStringLiteral("a4")).bytes);
  ASSERT_EQ(pages.size(), 1);
  EXPECT_EQ(PdfLayout::problems(pages[0]), QStringList());
  // The whole name in capitals must be there in reading order, which also shows that wrapping
  // neither cut it nor dropped a word.
  EXPECT_TRUE(allWords(pages[0]).contains(name.toUpper())) << allWords(pages[0]).toStdString();
  ASSERT_TRUE(find(pages[0], QStringLiteral("R.U.C.")));
  for (const PdfLayout::Word& word : pages[0].words) {
    // Matches by spelling, so a word elsewhere on the page that equals one of the name's
    // capitalised words is held to the same limit.
    if (name.toUpper().split(u' ').contains(word.text)) {
      EXPECT_LT(word.box.right, 365) << word.text.toStdString();
    }
  }
}

// The banner's company line stops short of the stamp box, and the footer of the page count.
TEST(PdfLayout, LongCompanyStaysOutOfTheStampBoxAndThePageCount) {
  const QString company = QStringLiteral("Distribuidora Comercial Ferretera y Multiservicios Ñandú & Hermanos del Sur");
  const QString establishment = QStringLiteral("Sucursal Mercado Central de Wanchaq - Cusco");
  const QList<PdfLayout::Page> pages =
      readByPoppler(PdfReport::build(establishment, reportCard(QStringLiteral("Ventas del día")), company, std::nullopt, kNow));
  ASSERT_GE(pages.size(), 2);
  for (const PdfLayout::Page& page : pages) {
    EXPECT_EQ(PdfLayout::problems(page), QStringList());
    const PdfLayout::Word* count = find(page, QString::fromUtf8("Página"));
    // Ends the test before the pointer is used if a page carries no page count.
    ASSERT_TRUE(count);
    for (const PdfLayout::Word& word : page.words) {
      // Looks at words in the bottom 40 points that start left of the page count; they must also
      // end before it. The count itself and what follows it are left out.
      if (word.box.bottom < 40 && word.box.left < count->box.left) {
        EXPECT_LT(word.box.right, count->box.left) << word.text.toStdString();
      }
    }
  }
  for (const PdfLayout::Word& word : pages[0].words) {
    // Picks the words within the banner's height by their top and bottom. Those starting at 465 or
    // beyond are skipped, as the limit is for text coming from the left.
    if (word.box.top > 762 && word.box.bottom < 818 && word.box.left < 465) {
      EXPECT_LT(word.box.right, 465) << word.text.toStdString();
    }
  }
}

// Names and titles as shops write them: accents, "&", and long words without blanks.
QString generatedName() {
  static const std::u16string letters = u"abcdeimnorstuxyzWMLIÁÉÍÓÚÑáéíóúñü&0123456789.-";
  // Six blanks beside 46 other characters make about one draw in nine a blank, so words of quite
  // different lengths come up.
  static const std::u16string withBlanks = letters + u"      ";
  // The upper bound is excluded, so lengths run from 1 to 120.
  const int length = *rc::gen::inRange(1, 121);
  const bool oneWord = *rc::gen::arbitrary<bool>();
  const std::vector<char16_t> chars =
      *rc::gen::container<std::vector<char16_t>>(length, rc::gen::elementOf(oneWord ? letters : withBlanks));
  QString name = QString::fromUtf16(chars.data(), qsizetype(chars.size())).trimmed();
  // Trimming can leave nothing when only blanks were drawn; the replacement keeps the result from
  // ever being empty.
  return name.isEmpty() ? QStringLiteral("Ñ") : name;
}

// Reads the pages with PdfLayout::read() alone, so no outside program has to be started for each
// generated case.
RC_GTEST_PROP(PdfLayout, GeneratedNamesStayInTheirBoxes, ()) {
  SaleDocument doc = saleDocument(generatedName(), generatedName());
  doc.documentTitle = generatedName();
  doc.customerName = generatedName();
  doc.establishmentAddress = generatedName();
  doc.observation = generatedName();
  doc.items[0].name = generatedName();
  for (const char* format : {"a4", "ticket80"}) {
    const SaleDocumentPdf::Output out = SaleDocumentPdf::build(doc, QString::fromLatin1(format));
    RC_ASSERT(out.error.isEmpty());
    for (const PdfLayout::Page& page : PdfLayout::read(out.bytes)) {
      // Without this, a reading that found no words would report no problems and pass.
      RC_ASSERT(!page.words.isEmpty());
      // Compares the joined text rather than testing for emptiness, so a failure shows which words
      // collided and where.
      RC_ASSERT(PdfLayout::problems(page).join(u'\n').toStdString() == std::string());
    }
  }
  InsightCardModel card = reportCard(generatedName());
  card.items[0].label = generatedName();
  card.chartLabels = QStringList{generatedName(), generatedName()};
  // The generated title stands between two fixed ones, so its column has to share the table with
  // neighbours on both sides.
  card.tableColumns = QStringList{QStringLiteral("Producto"), generatedName(), QStringLiteral("Total")};
  QList<Json> rows;
  for (int i = 0; i < 3; ++i) {
    // Rows are keyed by column title, so the middle key must be the very title put in
    // tableColumns, not a newly generated one.
    rows << Json{{"Producto", generatedName().toStdString()}, {card.tableColumns->at(1).toStdString(), generatedName().toStdString()},
                 {"Total", "S/ 1,250.50"}};
  }
  card.tableRows = rows;
  // The establishment, the company and the optional argument after it are generated too, so banner
  // and footer are tried along with the card.
  const QByteArray report = PdfReport::build(generatedName(), card, generatedName(), generatedName(), kNow);
  for (const PdfLayout::Page& page : PdfLayout::read(report)) {
    RC_ASSERT(PdfLayout::problems(page).join(u'\n').toStdString() == std::string());
  }
}

}  // namespace
