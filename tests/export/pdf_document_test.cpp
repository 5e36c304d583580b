/*
 * Checks the PDF bytes at three depths: exact text for small documents, a walk through the file's
 * own structure for generated ones, and qpdf as an outside judge. expectOffsetsPointAtObjects
 * tests the cross-reference table entry by entry, while pagesAsRead follows it from the trailer
 * down to the page contents and gives up with nullopt at the first broken link. The property draws
 * pages through PdfFile and compares them with text built alongside; the other tests use
 * PdfDocument::assemble or PdfContent directly.
 */
#include "independent_reader.h"
#include "services/export/pdf_writer.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <rapidcheck/gtest.h>

namespace {

// Every cross-reference entry must point at its object's first byte; checked by hand so a wrong
// offset fails here even where a reader would quietly repair it.
void expectOffsetsPointAtObjects(const QByteArray& pdf, int objects) {
  // The leading newline keeps "startxref" from matching. When nothing is found, -1 + 1 gives 0 and
  // the assertion below stops the check.
  const qsizetype xref = pdf.lastIndexOf("\nxref\n") + 1;
  ASSERT_GT(xref, 0);
  EXPECT_TRUE(pdf.endsWith("startxref\n" + QByteArray::number(xref) + "\n%%EOF"));
  EXPECT_TRUE(pdf.mid(xref).startsWith("xref\n0 " + QByteArray::number(objects + 1) + "\n0000000000 65535 f \n"));
  EXPECT_TRUE(pdf.contains("trailer\n<< /Size " + QByteArray::number(objects + 1) + " /Root 1 0 R >>\n"));
  // Skips "xref\n" (5), "0 " (2), the digits of the count, its newline (1) and the free entry
  // (20). With six objects the first used entry starts 29 bytes after xref.
  const qsizetype entries = xref + 5 + 2 + QByteArray::number(objects + 1).size() + 1 + 20;
  for (int n = 1; n <= objects; ++n) {
    // Entries are exactly 20 bytes wide, so object n is found by arithmetic and not by splitting
    // lines.
    const QByteArray entry = pdf.mid(entries + (n - 1) * 20, 20);
    ASSERT_TRUE(entry.endsWith(" 00000 n \n")) << entry.constData();
    const qsizetype offset = entry.left(10).toLongLong();
    EXPECT_TRUE(pdf.mid(offset).startsWith(QByteArray::number(n) + " 0 obj\n")) << n;
  }
}

// Each page's drawing as a reader finds it: from the trailer through the cross-reference table to
// the page tree, its pages and their content streams in order, each cut at its stated length.
std::optional<QList<QByteArray>> pagesAsRead(const QByteArray& pdf) {
  const qsizetype startxref = pdf.lastIndexOf("startxref\n");
  if (startxref < 0) return std::nullopt;
  const qsizetype xref = pdf.mid(startxref + 10).split('\n').first().toLongLong();
  const QList<QByteArray> table = pdf.mid(xref).split('\n');
  if (table.size() < 3 || table[0] != "xref") return std::nullopt;
  const int count = table[1].split(' ').last().toInt();
  // An object's dictionary and what follows it, from the table's offset.
  const auto object = [&](int number) -> std::optional<QByteArray> {
    // Number 0 is refused too, so a lookup that found no reference and fell back to value(0) ends
    // as nullopt.
    if (number < 1 || number >= count) return std::nullopt;
    const qsizetype offset = table[2 + number].left(10).toLongLong();
    const QByteArray head = QByteArray::number(number) + " 0 obj\n";
    if (!pdf.mid(offset).startsWith(head)) return std::nullopt;
    return pdf.mid(offset + head.size());
  };
  const auto references = [](const QByteArray& text) {
    QList<int> numbers;
    static const QRegularExpression reference(QStringLiteral("(\\d+) 0 R"));
    for (QRegularExpressionMatchIterator it = reference.globalMatch(QString::fromLatin1(text)); it.hasNext();) {
      numbers << it.next().captured(1).toInt();
    }
    return numbers;
  };
  // Cuts the value that follows a key, up to and including its "]" or " R": "/Contents 6 0 R"
  // gives " 6 0 R". The bracket test matters for lists, since stopping at the first " R" would
  // keep only the first page of "/Kids [5 0 R 7 0 R]". The key must be present and followed by one
  // space.
  const auto entry = [](const QByteArray& dictionary, const QByteArray& key) {
    const qsizetype at = dictionary.indexOf(key);
    const qsizetype end = dictionary.indexOf(dictionary.at(at + key.size() + 1) == '[' ? "]" : " R", at);
    return dictionary.mid(at + key.size(), end - at - key.size() + 2);
  };
  const std::optional<QByteArray> catalog = object(references(pdf.mid(pdf.lastIndexOf("/Root"))).value(0));
  if (!catalog || !catalog->startsWith("<< /Type /Catalog")) return std::nullopt;
  const std::optional<QByteArray> tree = object(references(entry(*catalog, "/Pages")).value(0));
  if (!tree || !tree->startsWith("<< /Type /Pages")) return std::nullopt;
  QList<QByteArray> pages;
  for (const int kid : references(entry(*tree, "/Kids"))) {
    const std::optional<QByteArray> page = object(kid);
    // The space after /Page is what tells a page from the /Pages tree.
    if (!page || !page->startsWith("<< /Type /Page ")) return std::nullopt;
    QByteArray drawn;
    // An object runs on to the end of the file here, so it is cut at endobj lest /Contents be
    // found in a later page.
    for (const int content : references(entry(page->left(page->indexOf("endobj")), "/Contents"))) {
      const std::optional<QByteArray> stream = object(content);
      if (!stream || !stream->startsWith("<< /Length ")) return std::nullopt;
      const qsizetype length = stream->mid(11).split(' ').first().toLongLong();
      const qsizetype start = stream->indexOf(">>\nstream\n") + 10;
      // The stated length must end exactly at endstream, so a length that is off by one byte fails
      // here.
      if (!stream->mid(start + length).startsWith("\nendstream\nendobj\n")) return std::nullopt;
      drawn += stream->mid(start, length);
    }
    pages << drawn;
  }
  return pages;
}

// Pages drawn straight into the file, some with a closing content drawn after every page, first to
// last or last to first: a reader finds each page's drawing whole, and its closing after it.
RC_GTEST_PROP(PdfDocument, EveryPageReadsAsDrawnWithItsClosingLast, ()) {
  const int count = *rc::gen::inRange(1, 6);
  PdfFile file(*rc::gen::element(226, 595), 842, *rc::gen::inRange(0, 2000));
  QList<QByteArray> expected;
  for (int k = 0; k < count; ++k) {
    PdfContent& page = file.newPage();
    const int rects = *rc::gen::inRange(0, 40);
    // Doubles print with one decimal and strings print as given: page 2, rectangle 3 becomes "0 0
    // 0 rg 2.0 3.0 10 10 re f".
    for (int r = 0; r < rects; ++r) page.fillRect(QStringLiteral("0 0 0"), double(k), double(r), "10", "10");
    expected << QByteArray();
    for (int r = 0; r < rects; ++r) expected.last() += "0 0 0 rg " + QByteArray::number(k) + ".0 " + QByteArray::number(r) + ".0 10 10 re f\n";
  }
  const std::vector<bool> closes = *rc::gen::container<std::vector<bool>>(size_t(count), rc::gen::arbitrary<bool>());
  const bool lastFirst = *rc::gen::arbitrary<bool>();
  for (int i = 0; i < count; ++i) {
    // With three pages and lastFirst, closings are drawn for pages 2, 1, 0, long after later pages
    // were begun.
    const int k = lastFirst ? count - 1 - i : i;
    if (!closes[size_t(k)]) continue;
    file.closing(k).raw(QStringLiteral("BT /F1 8 Tf 0 0 0 rg 36 28 Td (P\u00E1gina %1) Tj ET").arg(k + 1));
    // The expected text goes through Latin-1, so "á" counts as one byte, as it must in the
    // stream's length.
    expected[k] += QStringLiteral("BT /F1 8 Tf 0 0 0 rg 36 28 Td (P\u00E1gina %1) Tj ET\n").arg(k + 1).toLatin1();
  }
  const std::optional<QList<QByteArray>> read = pagesAsRead(file.finish());
  RC_ASSERT(read.has_value());
  RC_ASSERT(*read == expected);
}

// Four objects are shared and each page adds two, itself and its content: one page makes 6, two
// make 8.
TEST(PdfDocument, OnePageHasSixObjectsAndExactOffsets) {
  const QByteArray pdf = PdfDocument::assemble({"0 0 0 rg 1 2 3 4 re f\n"}, 226, 650);
  EXPECT_TRUE(pdf.startsWith("%PDF-1.4\n1 0 obj\n"));
  EXPECT_TRUE(pdf.contains("/Kids [5 0 R] /Count 1"));
  EXPECT_TRUE(pdf.contains("/MediaBox [0 0 226 650] /Contents 6 0 R"));
  // The 22 bytes include the drawing's own newline; the one before endstream is not counted.
  EXPECT_TRUE(pdf.contains("<< /Length 22 >>\nstream\n0 0 0 rg 1 2 3 4 re f\n\nendstream"));
  expectOffsetsPointAtObjects(pdf, 6);
}

TEST(PdfDocument, TwoPagesAndAnEmptyContent) {
  const QByteArray pdf = PdfDocument::assemble({QByteArray(), QStringLiteral("BT /F1 9 Tf 0 0 0 rg 1 2 Td (Año) Tj ET\n").toLatin1()});
  EXPECT_TRUE(pdf.contains("/Kids [5 0 R 7 0 R] /Count 2"));
  EXPECT_TRUE(pdf.contains("<< /Length 0 >>\nstream\n\nendstream"));
  EXPECT_TRUE(pdf.contains("(A\xF1o)"));  // Latin-1, one byte per letter
  expectOffsetsPointAtObjects(pdf, 8);
}

TEST(PdfDocument, OperationNumbersAndColours) {
  PdfContent content;
  // Colour bytes are divided by 255 and printed with two decimals: 0x10 is 0.06, 0xB9 is 0.73,
  // 0x81 is 0.51. The leading 0xFF is not printed, nor is the width 523.
  content.text(kHelveticaBold, PdfContent::colour(0xFF10B981), {36.0, 714.04, 523, "9.5"}, QStringLiteral("(x)"));
  // Ties go up: 12.25 prints as 12.3 and 0.05 as 0.1.
  content.fillRect(QStringLiteral("1 1 1"), "36", 12.25, 0.05, "10");
  // The closing "[] 0 d" puts solid lines back, or later strokes would stay dashed.
  content.dashedLine(QStringLiteral("0.2 0.2 0.2"), "0.6", "10", -3.0, 216.0, -3.0);
  EXPECT_EQ(content.text(), QByteArray("BT /F2 9.5 Tf 0.06 0.73 0.51 rg 36.0 714.0 Td (\\(x\\)) Tj ET\n"
                                           "1 1 1 rg 36 12.3 0.1 10 re f\n"
                                           "[2 2] 0 d 0.2 0.2 0.2 RG 0.6 w 10 -3.0 m 216.0 -3.0 l S [] 0 d\n"));
}

TEST(PdfDocument, QpdfFindsNothingWrong) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("a.pdf"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(PdfDocument::assemble({"BT /F1 12 Tf 0 0 0 rg 36 800 Td (Hola) Tj ET\n", QByteArray()}));
  // Closing flushes the bytes before qpdf opens the file.
  file.close();
  const IndependentReader::Run check = IndependentReader::run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
  EXPECT_TRUE(check.ok) << check.problem.toStdString() << check.output.toStdString();
  EXPECT_TRUE(check.output.contains(QStringLiteral("No syntax or stream encoding errors found")));
}

}  // namespace
