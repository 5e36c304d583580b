/*
 * Turns drawing calls into PDF 1.4 bytes, written straight into one buffer that grows into the
 * finished file. Coordinates become short decimal texts, drawing calls append operators built from
 * them, and the file object wraps what was drawn between two of its calls into a numbered stream
 * object. The content handed out for a page or a closing is the same object, so a stream must be
 * complete before the next one is asked for. Pages come first, then closings, then a single
 * finish, which writes the page objects, the page tree and the offset table.
 */
#include "services/export/pdf_writer.h"

#include "core/number_text.h"
#include "services/export/pdf_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

// Most coordinates already sit on a tenth: when value × 10 lands on a whole number in floating
// point, the exact value is within far less than half a tenth of it, so that tenth is the rounding.
PdfNumber::PdfNumber(double value) : _value(value) {
  const double tenths = value * 10;
  // NaN fails the equality and infinity the bound, so both take the slower path; the bound also
  // keeps the cast below in range.
  if (tenths == std::nearbyint(tenths) && std::fabs(tenths) < 1e15) {
    const auto whole = static_cast<qint64>(tenths);
    const qint64 magnitude = whole < 0 ? -whole : whole;
    char* out = _digits;
    // The sign is written apart because the whole part can lose it: -0.5 gives -5 tenths, and -5 /
    // 10 is plain 0.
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

// A number held as ready text is parsed only here; text that does not parse counts as 0.
double PdfNumber::value() const {
  if (!_text) return _value;
  double value = 0;
  std::from_chars(_text, _text + std::strlen(_text), value);
  return value;
}

namespace {

// A content's bytes are Latin-1: operation texts, numbers and cleaned texts, one byte a character.
// An operation is measured first and written into room made for it at once, not piece by piece.
qsizetype length(QLatin1String text) { return text.size(); }
// Counts UTF-16 units, and put writes one byte for each: the two overload sets must agree or write
// would overrun its room or leave a gap.
qsizetype length(const QString& text) { return text.size(); }
qsizetype length(const char* text) { return qsizetype(std::strlen(text)); }
qsizetype length(char) { return 1; }

void put(char*& at, QLatin1String text) {
  std::memcpy(at, text.data(), size_t(text.size()));
  at += text.size();
}
void put(char*& at, QStringView text) {
  // Only the low byte survives, so anything above U+00FF has to be replaced beforehand, as
  // PdfText::escaped does with the ellipsis.
  for (const QChar c : text) *at++ = char(c.unicode());
}
void put(char*& at, const QString& text) { put(at, QStringView(text)); }
void put(char*& at, const char* text) { put(at, QLatin1String(text)); }
void put(char*& at, char c) { *at++ = c; }

template <typename... Pieces>
void write(QByteArray& out, const Pieces&... pieces) {
  const qsizetype start = out.size();
  // Growing may move the buffer, so no piece may point into `out` itself.
  out.resize(start + (length(pieces) + ...));
  char* at = out.data() + start;
  (put(at, pieces), ...);
}

}  // namespace

// Alpha is dropped: 0xFFFF3300 gives the channels 1, 0.2 and 0, in the order the colour operators
// expect.
QString PdfContent::colour(quint32 argb) {
  const auto channel = [argb](int shift) { return NumberText::fixed(double((argb >> shift) & 0xFF) / 255.0, 2); };
  return channel(16) + u' ' + channel(8) + u' ' + channel(0);
}

void PdfContent::raw(const QString& line) { write(_text, line, '\n'); }

PdfText::Fitted PdfContent::fitted(const PdfFont& font, const PdfTextBox& box, const QString& content) {
  const double size = box.size.value();
  // Without a floor the size itself serves as one, so the text wraps or is cut but never shrinks.
  return PdfText::fit(PdfText::plain(content), box.width, size, box.floor > 0 ? box.floor : size, font.bold, box.lines);
}

PdfPrinted PdfContent::text(const PdfFont& font, const QString& colour, const PdfTextBox& box, const QString& content) {
  return text(font, colour, box, fitted(font, box, content));
}

// Takes lines that are already cleaned, as fitted() returns them; only the escaping is still done
// on the way out.
PdfPrinted PdfContent::text(const PdfFont& font, const QString& colour, const PdfTextBox& box,
                            const PdfText::Fitted& fitted) {
  const double size = box.size.value();
  const bool own = fitted.size == size;
  const PdfNumber shrunk(fitted.size);
  // A view into either box.size or `shrunk`, which therefore has to outlive the loop.
  const QLatin1String sizeText = own ? box.size.text() : shrunk.text();
  // Line spacing shrinks with the type: size 10 with step 12, fitted at 8, gives 9.6, so the third
  // line sits 19.2 below the first.
  const double step = box.step * fitted.size / size;
  for (qsizetype l = 0; l < fitted.lines.size(); ++l) {
    const QString& line = fitted.lines[l];
    const PdfNumber y = l == 0 ? box.y : PdfNumber(box.y.value() - step * double(l));
    if (box.centred) {
      // Measured at the fitted size, or a shrunken line would sit off centre; a 60-point line in a
      // 100-point box starts 20 points in.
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
  write(_text, "BT ", font.resource, ' ', size, " Tf ", colour, " rg ", x.text(), ' ', y.text(), " Td (",
        PdfText::escaped(line), ") Tj ET\n");
}

void PdfContent::fillRect(const QString& colour, const PdfNumber& x, const PdfNumber& y, const PdfNumber& width,
                          const PdfNumber& height) {
  write(_text, colour, " rg ", x.text(), ' ', y.text(), ' ', width.text(), ' ', height.text(), " re f\n");
}

void PdfContent::strokeRect(const QString& colour, const char* lineWidth, const PdfNumber& x, const PdfNumber& y,
                            const PdfNumber& width, const PdfNumber& height) {
  write(_text, colour, " RG ", lineWidth, " w ", x.text(), ' ', y.text(), ' ', width.text(), ' ', height.text(),
        " re S\n");
}

// `after` must end in white space, or the next operator would run into the S.
void PdfContent::appendLine(const char* before, const QString& colour, const char* lineWidth, const PdfNumber& x1,
                            const PdfNumber& y1, const PdfNumber& x2, const PdfNumber& y2, const char* after) {
  write(_text, before, colour, " RG ", lineWidth, " w ", x1.text(), ' ', y1.text(), " m ", x2.text(), ' ', y2.text(),
        " l S", after);
}

void PdfContent::line(const QString& colour, const char* lineWidth, const PdfNumber& x1, const PdfNumber& y1,
                      const PdfNumber& x2, const PdfNumber& y2) {
  appendLine("", colour, lineWidth, x1, y1, x2, y2, "\n");
}

void PdfContent::dashedLine(const QString& colour, const char* lineWidth, const PdfNumber& x1, const PdfNumber& y1,
                            const PdfNumber& x2, const PdfNumber& y2) {
  // The dash pattern stays in the graphics state, so it is reset at once; otherwise later solid
  // lines and frames would come out dashed.
  appendLine("[2 2] 0 d ", colour, lineWidth, x1, y1, x2, y2, " [] 0 d\n");
}

// Object numbers are fixed by position: 1 catalog, 2 page tree, 3 and 4 the fonts, then from 5 on
// a pair for each page, the page object and its content.
PdfFile::PdfFile(int width, int height, qsizetype expectedSize)
    : _mediaBox("[0 0 " + QByteArray::number(width) + ' ' + QByteArray::number(height) + ']') {
  QByteArray& out = _file._text;
  out.reserve(std::max<qsizetype>(expectedSize, 4096));
  out.append("%PDF-1.4\n");
  // The catalog and the fonts lead; the page tree follows the pages, once their number is known.
  beginObject(1);
  out.append("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
  beginObject(3);
  out.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>\nendobj\n");
  beginObject(4);
  out.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>\nendobj\n");
}

void PdfFile::beginObject(int number) {
  if (_offsets.size() < number) _offsets.resize(number);
  // Noted before the header is appended, since the offset table must point at the object's number.
  _offsets[number - 1] = _file._text.size();
  _file._text.append(QByteArray::number(number)).append(" 0 obj\n");
}

// A stream's length is known once it is drawn: its dictionary is put in front of it then.
void PdfFile::beginStream(int number) {
  // The open stream must be closed first: that inserts its header and shifts the end of the
  // buffer, which is where the new stream starts.
  endStream();
  _stream = number;
  _file._start = _file._text.size();
}

void PdfFile::endStream() {
  if (_stream == 0) return;
  QByteArray& out = _file._text;
  const qsizetype start = _file._start;
  // Taken before the trailer goes on, so the line break ahead of endstream is not counted.
  const qsizetype length = out.size() - start;
  out.append("\nendstream\nendobj\n");
  if (_offsets.size() < _stream) _offsets.resize(_stream);
  _offsets[_stream - 1] = start;
  // Inserting moves only this stream, the last thing in the buffer, so offsets already recorded
  // stay right and its own remains `start`.
  out.insert(start, QByteArray::number(_stream) + " 0 obj\n<< /Length " + QByteArray::number(length) + " >>\nstream\n");
  _stream = 0;
  _file._start = out.size();
}

PdfContent& PdfFile::newPage() {
  // Closings are numbered after the last page's pair, so a page added later would reuse their
  // numbers.
  Q_ASSERT(_closings == 0);
  // The first page's content is 6 and the second's 8; the odd number before each is left for the
  // page object that finish writes.
  const int number = int(2 * _pages.size() + 6);
  _pages.append(Page{number});
  beginStream(number);
  return _file;
}

void PdfFile::addPage(QByteArrayView content) { newPage()._text.append(content); }

PdfContent& PdfFile::closing(qsizetype index) {
  Q_ASSERT(_pages[index].closing == 0);
  // With three pages the pairs fill 5 to 10, so closings count from 11. They can show what depends
  // on the page count.
  const int number = int(2 * _pages.size() + 5 + _closings++);
  _pages[index].closing = number;
  beginStream(number);
  return _file;
}

QByteArray PdfFile::finish() {
  endStream();
  QByteArray& out = _file._text;
  for (const Page& page : _pages) {
    beginObject(page.content - 1);
    out.append("<< /Type /Page /Parent 2 0 R /MediaBox ").append(_mediaBox).append(" /Contents ");
    if (page.closing == 0) {
      out.append(QByteArray::number(page.content)).append(" 0 R");
    } else {
      // A viewer reads the array as one continuous content, so the closing is painted over the
      // page and inherits its graphics state.
      out.append('[').append(QByteArray::number(page.content)).append(" 0 R ");
      out.append(QByteArray::number(page.closing)).append(" 0 R]");
    }
    out.append(" /Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> >>\nendobj\n");
  }
  beginObject(2);
  out.append("<< /Type /Pages /Kids [");
  for (qsizetype k = 0; k < _pages.size(); ++k) {
    if (k > 0) out.append(' ');
    out.append(QByteArray::number(_pages[k].content - 1)).append(" 0 R");
  }
  out.append("] /Count ").append(QByteArray::number(_pages.size())).append(" >>\nendobj\n");
  const qsizetype xref = out.size();
  // The extra entry is object 0, the head of the free list; the rest follow in object order,
  // whatever order they were written in.
  out.append("xref\n0 ").append(QByteArray::number(_offsets.size() + 1)).append("\n0000000000 65535 f \n");
  for (const qsizetype offset : _offsets) {
    // Entries must be exactly 20 bytes, hence the ten padded digits and the blank before the line
    // break.
    out.append(QByteArray::number(offset).rightJustified(10, '0')).append(" 00000 n \n");
  }
  out.append("trailer\n<< /Size ").append(QByteArray::number(_offsets.size() + 1)).append(" /Root 1 0 R >>\nstartxref\n");
  out.append(QByteArray::number(xref)).append("\n%%EOF");
  // `out` refers to a member, so the move avoids copying the whole file; it also empties the
  // buffer, so nothing may be drawn afterwards.
  return std::move(out);
}

namespace PdfDocument {

QByteArray assemble(const QList<QByteArray>& pages, int width, int height) {
  qsizetype contentSize = 0;
  for (const QByteArray& page : pages) contentSize += page.size();
  // Only a reservation: two pages of 3000 bytes ask for 1024 + 512 + 6000 = 7536, and a low guess
  // merely costs a reallocation.
  PdfFile file(width, height, 1024 + pages.size() * 256 + contentSize);
  for (const QByteArray& page : pages) file.addPage(page);
  return file.finish();
}

}  // namespace PdfDocument
