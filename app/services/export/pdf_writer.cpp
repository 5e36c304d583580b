#include "services/export/pdf_writer.h"

#include "core/number_text.h"
#include "services/export/pdf_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

// Most coordinates already sit on a tenth: when value × 10 lands on a whole number in floating
// point, the exact value is within far less than half a tenth of it, so that tenth is the rounding.
PdfNumber::PdfNumber(double value) : _value(value) {
  const double tenths = value * 10;
  if (tenths == std::nearbyint(tenths) && std::fabs(tenths) < 1e15) {
    const auto whole = static_cast<qint64>(tenths);
    const qint64 magnitude = whole < 0 ? -whole : whole;
    char* out = _digits;
    if (whole < 0) *out++ = '-';
    out = std::to_chars(out, _digits + sizeof _digits, magnitude / 10).ptr;
    *out++ = '.';
    *out++ = char('0' + magnitude % 10);
    _length = int(out - _digits);
  } else {
    const QByteArray text = NumberText::fixed(value, 1).toLatin1().left(sizeof _digits);
    std::copy(text.begin(), text.end(), _digits);
    _length = int(text.size());
  }
}

double PdfNumber::value() const {
  if (!_text) return _value;
  double value = 0;
  std::from_chars(_text, _text + std::strlen(_text), value);
  return value;
}

QString PdfContent::colour(quint32 argb) {
  const auto channel = [argb](int shift) { return NumberText::fixed(double((argb >> shift) & 0xFF) / 255.0, 2); };
  return channel(16) + u' ' + channel(8) + u' ' + channel(0);
}

void PdfContent::raw(const QString& line) {
  _text += line;
  _text += u'\n';
}

PdfText::Fitted PdfContent::fitted(const PdfFont& font, const PdfTextBox& box, const QString& content) {
  const double size = box.size.value();
  return PdfText::fit(PdfText::plain(content), box.width, size, box.floor > 0 ? box.floor : size, font.bold, box.lines);
}

PdfPrinted PdfContent::text(const PdfFont& font, const QString& colour, const PdfTextBox& box, const QString& content) {
  return text(font, colour, box, fitted(font, box, content));
}

PdfPrinted PdfContent::text(const PdfFont& font, const QString& colour, const PdfTextBox& box,
                            const PdfText::Fitted& fitted) {
  const double size = box.size.value();
  const bool own = fitted.size == size;
  const PdfNumber shrunk(fitted.size);
  const QLatin1String sizeText = own ? box.size.text() : shrunk.text();
  const double step = box.step * fitted.size / size;
  for (qsizetype l = 0; l < fitted.lines.size(); ++l) {
    const QString& line = fitted.lines[l];
    const PdfNumber y = l == 0 ? box.y : PdfNumber(box.y.value() - step * double(l));
    if (box.centred) {
      const double left = box.x.value() + (box.width - PdfText::width(line, fitted.size, font.bold)) / 2;
      appendText(font, sizeText, colour, left, y, line);
    } else {
      appendText(font, sizeText, colour, box.x, y, line);
    }
  }
  const int lines = int(fitted.lines.size());
  return {fitted.size, lines, step};
}

void PdfContent::appendText(const PdfFont& font, QLatin1String size, const QString& colour, const PdfNumber& x,
                            const PdfNumber& y, const QString& line) {
  _text.append(QLatin1String("BT ")).append(QLatin1String(font.resource)).append(u' ').append(size);
  _text.append(QLatin1String(" Tf ")).append(colour).append(QLatin1String(" rg ")).append(x.text()).append(u' ');
  _text.append(y.text()).append(QLatin1String(" Td (")).append(PdfText::escaped(line)).append(QLatin1String(") Tj ET\n"));
}

void PdfContent::fillRect(const QString& colour, const PdfNumber& x, const PdfNumber& y, const PdfNumber& width,
                          const PdfNumber& height) {
  _text.append(colour).append(QLatin1String(" rg ")).append(x.text()).append(u' ').append(y.text()).append(u' ');
  _text.append(width.text()).append(u' ').append(height.text()).append(QLatin1String(" re f\n"));
}

void PdfContent::strokeRect(const QString& colour, const char* lineWidth, const PdfNumber& x, const PdfNumber& y,
                            const PdfNumber& width, const PdfNumber& height) {
  _text.append(colour).append(QLatin1String(" RG ")).append(QLatin1String(lineWidth)).append(QLatin1String(" w "));
  _text.append(x.text()).append(u' ').append(y.text()).append(u' ').append(width.text()).append(u' ');
  _text.append(height.text()).append(QLatin1String(" re S\n"));
}

void PdfContent::appendLine(const QString& colour, const char* lineWidth, const PdfNumber& x1, const PdfNumber& y1,
                            const PdfNumber& x2, const PdfNumber& y2) {
  _text.append(colour).append(QLatin1String(" RG ")).append(QLatin1String(lineWidth)).append(QLatin1String(" w "));
  _text.append(x1.text()).append(u' ').append(y1.text()).append(QLatin1String(" m ")).append(x2.text()).append(u' ');
  _text.append(y2.text()).append(QLatin1String(" l S"));
}

void PdfContent::line(const QString& colour, const char* lineWidth, const PdfNumber& x1, const PdfNumber& y1,
                      const PdfNumber& x2, const PdfNumber& y2) {
  appendLine(colour, lineWidth, x1, y1, x2, y2);
  _text.append(u'\n');
}

void PdfContent::dashedLine(const QString& colour, const char* lineWidth, const PdfNumber& x1, const PdfNumber& y1,
                            const PdfNumber& x2, const PdfNumber& y2) {
  _text.append(QLatin1String("[2 2] 0 d "));
  appendLine(colour, lineWidth, x1, y1, x2, y2);
  _text.append(QLatin1String(" [] 0 d\n"));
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
