#include "services/export/pdf_writer.h"

#include "core/number_text.h"
#include "services/export/pdf_text.h"

PdfNumber::PdfNumber(double value) : _text(NumberText::fixed(value, 1)) {}

QString PdfContent::colour(quint32 argb) {
  const auto channel = [argb](int shift) { return NumberText::fixed(double((argb >> shift) & 0xFF) / 255.0, 2); };
  return channel(16) + u' ' + channel(8) + u' ' + channel(0);
}

void PdfContent::raw(const QString& line) {
  _text += line;
  _text += u'\n';
}

void PdfContent::text(const char* font, const PdfNumber& size, const QString& colour, const PdfNumber& x,
                      const PdfNumber& y, const QString& content) {
  raw(QStringLiteral("BT ") + QLatin1String(font) + u' ' + size.text() + QStringLiteral(" Tf ") + colour +
      QStringLiteral(" rg ") + x.text() + u' ' + y.text() + QStringLiteral(" Td (") + PdfText::clean(content) +
      QStringLiteral(") Tj ET"));
}

void PdfContent::fillRect(const QString& colour, const PdfNumber& x, const PdfNumber& y, const PdfNumber& width,
                          const PdfNumber& height) {
  raw(colour + QStringLiteral(" rg ") + x.text() + u' ' + y.text() + u' ' + width.text() + u' ' + height.text() +
      QStringLiteral(" re f"));
}

void PdfContent::strokeRect(const QString& colour, const char* lineWidth, const PdfNumber& x, const PdfNumber& y,
                            const PdfNumber& width, const PdfNumber& height) {
  raw(colour + QStringLiteral(" RG ") + QLatin1String(lineWidth) + QStringLiteral(" w ") + x.text() + u' ' + y.text() +
      u' ' + width.text() + u' ' + height.text() + QStringLiteral(" re S"));
}

QString PdfContent::lineText(const QString& colour, const char* lineWidth, const PdfNumber& x1, const PdfNumber& y1,
                             const PdfNumber& x2, const PdfNumber& y2) {
  return colour + QStringLiteral(" RG ") + QLatin1String(lineWidth) + QStringLiteral(" w ") + x1.text() + u' ' +
         y1.text() + QStringLiteral(" m ") + x2.text() + u' ' + y2.text() + QStringLiteral(" l S");
}

void PdfContent::line(const QString& colour, const char* lineWidth, const PdfNumber& x1, const PdfNumber& y1,
                      const PdfNumber& x2, const PdfNumber& y2) {
  raw(lineText(colour, lineWidth, x1, y1, x2, y2));
}

void PdfContent::dashedLine(const QString& colour, const char* lineWidth, const PdfNumber& x1, const PdfNumber& y1,
                            const PdfNumber& x2, const PdfNumber& y2) {
  raw(QStringLiteral("[2 2] 0 d ") + lineText(colour, lineWidth, x1, y1, x2, y2) + QStringLiteral(" [] 0 d"));
}

namespace PdfDocument {

QByteArray assemble(const QStringList& pages, int width, int height) {
  QByteArray out;
  out.reserve(2048 + pages.size() * 16384);
  QList<qsizetype> offsets;
  const auto object = [&](const QByteArray& text) {
    offsets << out.size();
    out.append(text);
  };
  out.append("%PDF-1.4\n");
  object("1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
  QByteArray kids;
  for (qsizetype k = 0; k < pages.size(); ++k) {
    if (k > 0) kids.append(' ');
    kids.append(QByteArray::number(2 * k + 5)).append(" 0 R");
  }
  object("2 0 obj\n<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages.size()) + " >>\nendobj\n");
  object("3 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>\nendobj\n");
  object("4 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>\nendobj\n");
  const QByteArray mediaBox = "[0 0 " + QByteArray::number(width) + ' ' + QByteArray::number(height) + ']';
  for (qsizetype k = 0; k < pages.size(); ++k) {
    const QByteArray page = QByteArray::number(2 * k + 5);
    const QByteArray contents = QByteArray::number(2 * k + 6);
    object(page + " 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox " + mediaBox + " /Contents " + contents +
           " 0 R /Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> >>\nendobj\n");
    const QByteArray content = pages[k].toLatin1();
    object(contents + " 0 obj\n<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
           "\nendstream\nendobj\n");
  }
  const qsizetype xref = out.size();
  out.append("xref\n0 ").append(QByteArray::number(offsets.size() + 1)).append("\n0000000000 65535 f \n");
  for (const qsizetype offset : offsets) {
    out.append(QByteArray::number(offset).rightJustified(10, '0')).append(" 00000 n \n");
  }
  out.append("trailer\n<< /Size ").append(QByteArray::number(offsets.size() + 1)).append(" /Root 1 0 R >>\nstartxref\n");
  out.append(QByteArray::number(xref)).append("\n%%EOF");
  return out;
}

}  // namespace PdfDocument
