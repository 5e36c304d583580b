#include "independent_reader.h"
#include "services/export/pdf_writer.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every cross-reference entry must point at its object's first byte; checked by hand so a wrong
// offset fails here even where a reader would quietly repair it.
void expectOffsetsPointAtObjects(const QByteArray& pdf, int objects) {
  const qsizetype xref = pdf.lastIndexOf("\nxref\n") + 1;
  ASSERT_GT(xref, 0);
  EXPECT_TRUE(pdf.endsWith("startxref\n" + QByteArray::number(xref) + "\n%%EOF"));
  EXPECT_TRUE(pdf.mid(xref).startsWith("xref\n0 " + QByteArray::number(objects + 1) + "\n0000000000 65535 f \n"));
  EXPECT_TRUE(pdf.contains("trailer\n<< /Size " + QByteArray::number(objects + 1) + " /Root 1 0 R >>\n"));
  const qsizetype entries = xref + 5 + 2 + QByteArray::number(objects + 1).size() + 1 + 20;
  for (int n = 1; n <= objects; ++n) {
    const QByteArray entry = pdf.mid(entries + (n - 1) * 20, 20);
    ASSERT_TRUE(entry.endsWith(" 00000 n \n")) << entry.constData();
    const qsizetype offset = entry.left(10).toLongLong();
    EXPECT_TRUE(pdf.mid(offset).startsWith(QByteArray::number(n) + " 0 obj\n")) << n;
  }
}

TEST(PdfDocument, OnePageHasSixObjectsAndExactOffsets) {
  const QByteArray pdf = PdfDocument::assemble({"0 0 0 rg 1 2 3 4 re f\n"}, 226, 650);
  EXPECT_TRUE(pdf.startsWith("%PDF-1.4\n1 0 obj\n"));
  EXPECT_TRUE(pdf.contains("/Kids [5 0 R] /Count 1"));
  EXPECT_TRUE(pdf.contains("/MediaBox [0 0 226 650] /Contents 6 0 R"));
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
  content.text(kHelveticaBold, PdfContent::colour(0xFF10B981), {36.0, 714.04, 523, "9.5"}, QStringLiteral("(x)"));
  content.fillRect(QStringLiteral("1 1 1"), "36", 12.25, 0.05, "10");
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
  file.close();
  const IndependentReader::Run check = IndependentReader::run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
  EXPECT_TRUE(check.ok) << check.problem.toStdString() << check.output.toStdString();
  EXPECT_TRUE(check.output.contains(QStringLiteral("No syntax or stream encoding errors found")));
}

}  // namespace
