#include "services/export/sale_document_pdf.h"

#include "core/ecma_pattern.h"
#include "core/number_text.h"
#include "services/export/amount_in_words.h"
#include "services/export/pdf_text.h"
#include "services/export/pdf_writer.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kBlack = QStringLiteral("0 0 0");
constexpr int kTicketWidth = 226;
constexpr int kTicketHeight = 650;
// The lowest baseline a ticket line may have before the roll grows.
constexpr double kTicketBottom = 14;

QString trackingShown(const QString& url) {
  static const QRegularExpression scheme = EcmaPattern::compile(QStringLiteral("^https?://"));
  QString shown = url;
  return shown.remove(scheme);
}

// A text fitted to a box: at its own size when it fits in `maxLines` lines of `width` points, else
// smaller, down to `smallest`; a text too long even then keeps its first `maxLines` lines.
struct Fitted {
  double size;
  QStringList lines;
};

Fitted fitted(const QString& text, double width, double size, double smallest, bool bold, int maxLines) {
  for (double s = size;; s -= 0.5) {
    const QStringList lines = PdfText::wrapToWidth(text, width, s, bold);
    if (lines.size() <= maxLines) return {s, lines};
    if (s - 0.5 < smallest) return {s, lines.mid(0, maxLines)};
  }
}

// The total as the document prints it, and its words read from that very text.
struct PrintedTotal {
  QString figure;
  QString words;
};

class Ticket {
 public:
  Ticket(const SaleDocument& doc, const PrintedTotal& total) : _doc(doc), _total(total) {}

  // Drawn once on the standard roll; when the items run past its foot, again on a longer one.
  QByteArray build() {
    int height = kTicketHeight;
    draw(height);
    if (_y < kTicketBottom) {
      height += int(std::ceil(kTicketBottom - _y));
      draw(height);
    }
    return PdfDocument::assemble({_content.text()}, kTicketWidth, height);
  }

 private:
  void draw(int height) {
    _content = PdfContent();
    _content.raw(QStringLiteral("1 1 1 rg 0 0 226.0 ") + PdfNumber(double(height)).text() + QStringLiteral(" re f"));
    _y = height - 22;
    centerText(_doc.tradeName.toUpper(), 11.0, true);
    if (!_doc.companyName.isEmpty() && _doc.companyName.toUpper() != _doc.tradeName.toUpper()) {
      centerText(_doc.companyName.toUpper(), 8.5, true);
    }
    if (!_doc.ruc.isEmpty()) centerText(QStringLiteral("R.U.C.: ") + _doc.ruc, 8.5, true);
    if (!_doc.establishmentAddress.isEmpty()) {
      for (const QString& line : PdfText::wrap(_doc.establishmentAddress, 34)) centerText(line, 7.5);
    }
    if (!_doc.ubigeo.isEmpty()) centerText(_doc.ubigeo, 7.2);
    if (!_doc.phone.isEmpty()) centerText(QStringLiteral("Telf: ") + _doc.phone, 7.5);
    dashedLine();
    centerText(_doc.documentTitle, 9.5, true);
    centerText(_doc.documentNumber, 10.0, true);
    dashedLine();
    for (const QString& line : PdfText::wrap(QStringLiteral("CLIENTE: ") + _doc.customerName, 34)) leftLine("/F1", "7.5", line, 10);
    leftLine("/F1", "7.5", _doc.customerDocLabel + QStringLiteral(": ") + _doc.customerDoc, 10);
    leftLine("/F1", "7.5", QStringLiteral("FECHA: ") + _doc.issueDate + u' ' + _doc.issueTime, 10);
    if (!_doc.seller.isEmpty()) leftLine("/F1", "7.5", QStringLiteral("VENDEDOR: ") + _doc.seller, 10);
    dashedLine();
    _content.raw(QStringLiteral("BT /F2 7.5 Tf 0 0 0 rg 10 ") + PdfNumber(_y).text() + QStringLiteral(" Td (CANT  DESCRIPCION) Tj ET"));
    _content.raw(QStringLiteral("BT /F2 7.5 Tf 0 0 0 rg 178 ") + PdfNumber(_y).text() + QStringLiteral(" Td (TOTAL) Tj ET"));
    _y -= 8;
    dashedLine();
    for (const SaleDocumentItem& item : _doc.items) {
      const QStringList lines = PdfText::wrap(item.qty + QStringLiteral(" x ") + item.name, 26);
      for (qsizetype l = 0; l < lines.size(); ++l) {
        _content.text("/F1", "7.5", kBlack, "10", _y, lines[l]);
        if (l == 0) _content.text("/F2", "7.5", kBlack, "174", _y, QStringLiteral("S/ ") + item.total);
        _y -= 10;
      }
    }
    dashedLine();
    _content.raw(QStringLiteral("BT /F2 9.5 Tf 0 0 0 rg 10 ") + PdfNumber(_y).text() + QStringLiteral(" Td (TOTAL A PAGAR:) Tj ET"));
    _content.text("/F2", "9.5", kBlack, "158", _y, QStringLiteral("S/ ") + _total.figure);
    _y -= 13;
    for (const QString& line : PdfText::wrap(QStringLiteral("SON: ") + _total.words, 34)) {
      _content.text("/F1", "7", QStringLiteral("0.15 0.15 0.15"), "10", _y, line);
      _y -= 9.5;
    }
    leftLine("/F2", "7.5", QStringLiteral("CONDICION: ") + _doc.paymentCondition, 10);
    leftLine("/F1", "7.5", QStringLiteral("PAGO: ") + _doc.paymentMethod + QStringLiteral(" - S/ ") + _total.figure, 10);
    if (!_doc.observation.isEmpty()) {
      for (const QString& line : PdfText::wrap(QStringLiteral("OBS: ") + _doc.observation, 34)) leftLine("/F1", "7.2", line, 9.5);
    }
    dashedLine();
    centerText(QStringLiteral("DETALLES DE TU COMPRA"), 8.0, true);
    if (!_doc.trackingUrl.isEmpty()) centerText(trackingShown(_doc.trackingUrl), 7.0);
    _y -= 4;
    centerText(QStringLiteral("Representacion impresa de la ") + _doc.documentTitle, 6.8);
  }

  // Centred on the roll by its printed width; a text wider than the roll goes on as many lines as it needs.
  void centerText(const QString& text, double size, bool bold = false) {
    for (const QString& line : PdfText::wrapToWidth(text, kTicketWidth - 20, size, bold)) {
      const double x = std::clamp((kTicketWidth - PdfText::width(line, size, bold)) / 2, 10.0, 206.0);
      _content.text(bold ? "/F2" : "/F1", size, kBlack, x, _y, line);
      _y -= size + 4;
    }
  }

  void dashedLine() {
    _y -= 2;
    _content.dashedLine(QStringLiteral("0.2 0.2 0.2"), "0.6", "10", _y, 216.0, _y);
    _y -= 10;
  }

  void leftLine(const char* font, const char* size, const QString& text, double step) {
    _content.text(font, size, kBlack, "10", _y, text);
    _y -= step;
  }

  const SaleDocument& _doc;
  const PrintedTotal& _total;
  PdfContent _content;
  double _y = 0;
};

class A4Page {
 public:
  A4Page(const SaleDocument& doc, const PrintedTotal& total) : _doc(doc), _total(total) {}

  QByteArray build() {
    newPage();
    header();
    items();
    closing();
    continuationLines();
    QStringList pages;
    for (const PdfContent& page : _pages) pages << page.text();
    return PdfDocument::assemble(pages, 595, 842);
  }

 private:
  static constexpr double kBottom = 36;
  static constexpr double kContinuedTop = 806;
  static constexpr double kEdges[] = {36, 72, 327, 379, 427, 493};
  // "SON: " and the words stay left of the total box.
  static constexpr int kWordsChars = 60;
  static constexpr double kWordsStep = 10.5;

  PdfContent& page() { return _pages.last(); }

  void newPage() {
    _pages.append(PdfContent());
    page().raw(QStringLiteral("1 1 1 rg 0 0 595 842 re f"));
  }

  void header() {
    PdfContent& p = page();
    p.text("/F2", "13", kBlack, "36", 795.0, _doc.tradeName.toUpper());
    p.text("/F2", "9.5", QStringLiteral("0.12 0.12 0.12"), "36", 780.0, _doc.companyName.toUpper());
    double a = 767;
    const auto infoLine = [&](const QString& text) {
      p.text("/F1", "8.5", QStringLiteral("0.20 0.20 0.20"), "36", a, text);
      a -= 11.5;
    };
    if (!_doc.establishmentAddress.isEmpty()) {
      for (const QString& line : PdfText::wrap(_doc.establishmentAddress.toUpper(), 48).mid(0, 2)) infoLine(line);
    }
    if (!_doc.ubigeo.isEmpty()) infoLine(_doc.ubigeo);
    if (!_doc.phone.isEmpty()) infoLine(QStringLiteral("Telefono: ") + _doc.phone);
    if (!_doc.email.isEmpty()) infoLine(QStringLiteral("Email: ") + _doc.email);

    p.fillRect(QStringLiteral("0.93 0.93 0.93"), 365.0, 756.0, 194.0, "26");
    p.raw(QStringLiteral("0 0 0 RG 1.1 w 365.0 730.0 194.0 78.0 re S"));
    p.line(kBlack, "0.8", 365.0, 782.0, 559.0, 782.0);
    p.line(kBlack, "0.8", 365.0, 756.0, 559.0, 756.0);
    p.text("/F2", "10.5", kBlack, 391.0, 791.0,
           _doc.ruc.isEmpty() ? QStringLiteral("COMPROBANTE OFICIAL") : QStringLiteral("R.U.C. N° ") + _doc.ruc);
    documentTitle();
    p.text("/F2", "11", kBlack, 403.0, 738.0, QStringLiteral("N° ") + _doc.documentNumber);

    a = std::min(a, 718.0) - 10;
    p.raw(QStringLiteral("0 0 0 RG 0.8 w 36 ") + PdfNumber(a - 62).text() + QStringLiteral(" 523 ") +
          PdfNumber(62.0).text() + QStringLiteral(" re S"));
    const double r1 = a - 15, r2 = a - 31, r3 = a - 47;
    const auto label = [&](const char* x, double y, const QString& text) { p.text("/F2", "8.5", kBlack, x, y, text); };
    const auto value = [&](const char* x, double y, const QString& text) {
      p.text("/F1", "8.5", kBlack, x, y, QStringLiteral(": ") + text);
    };
    label("44", r1, QStringLiteral("CLIENTE"));
    value("105", r1, PdfText::wrap(_doc.customerName, 44).first());
    label("44", r2, _doc.customerDocLabel);
    value("105", r2, _doc.customerDoc);
    label("44", r3, QStringLiteral("DIRECCION"));
    value("105", r3, _doc.customerAddress.isEmpty() ? QStringLiteral("-") : PdfText::wrap(_doc.customerAddress, 42).first());
    label("350", r1, QStringLiteral("FECHA DE EMISION"));
    value("445", r1, _doc.issueDate);
    label("350", r2, QStringLiteral("HORA DE EMISION"));
    value("445", r2, _doc.issueTime);
    if (!_doc.seller.isEmpty()) {
      label("350", r3, QStringLiteral("VENDEDOR"));
      value("445", r3, PdfText::wrap(_doc.seller, 20).first());
    }
    _r = a - 76;
  }

  // The title on the box's shaded band: where the layout puts it when it fits, else shrunk to fit
  // the band, on two lines when one is not enough.
  void documentTitle() {
    constexpr double kBandLeft = 365, kBandWidth = 194, kInset = 8;
    const double x = _doc.documentTitle.size() <= 16 ? 409.0 : 379.0;
    if (x + PdfText::width(_doc.documentTitle, 10.5, true) <= kBandLeft + kBandWidth - kInset) {
      page().text("/F2", "10.5", kBlack, x, 765.0, _doc.documentTitle);
      return;
    }
    const Fitted title = fitted(_doc.documentTitle, kBandWidth - 2 * kInset, 10.5, 6.5, true, 2);
    // One line sits where the layout's does; two share the band's height.
    double y = title.lines.size() == 1 ? 765.0 : 771.0;
    for (const QString& line : title.lines) {
      page().text("/F2", title.size, kBlack, kBandLeft + kInset, y, line);
      y -= title.size + 1.5;
    }
  }

  // The items table's header with its top at _r; leaves _r at its bottom.
  void tableHeader() {
    PdfContent& p = page();
    const double t = _r;
    const double hb = t - 20;
    p.fillRect(QStringLiteral("0.93 0.93 0.93"), 36.0, hb, 523.0, 20.0);
    p.strokeRect(kBlack, "0.8", 36.0, hb, 523.0, 20.0);
    const char* const titles[] = {"ITEM", "DESCRIPCION", "CANT.", "U.M", "P.UNIT", "TOTAL"};
    for (int c = 0; c < 6; ++c) {
      if (c > 0) p.line(kBlack, "0.6", kEdges[c], hb, kEdges[c], t);
      p.raw(QStringLiteral("BT /F2 8.5 Tf 0 0 0 rg ") + PdfNumber(kEdges[c] + 6).text() + u' ' + PdfNumber(t - 13.5).text() +
            QStringLiteral(" Td (") + QLatin1String(titles[c]) + QStringLiteral(") Tj ET"));
    }
    _r = hb;
  }

  void items() {
    tableHeader();
    for (const SaleDocumentItem& item : _doc.items) {
      const QStringList lines = PdfText::wrap(item.name, 52).mid(0, 4);
      const double h = lines.size() * 12 + 8;
      if (_r - h < kBottom) {
        newPage();
        _r = kContinuedTop;
        tableHeader();
      }
      const double b = _r - h;
      PdfContent& p = page();
      p.strokeRect(kBlack, "0.6", 36.0, b, 523.0, h);
      for (int c = 1; c < 6; ++c) p.line(kBlack, "0.5", kEdges[c], b, kEdges[c], _r);
      const double ty = _r - 13;
      p.text("/F1", "8.5", kBlack, 48.0, ty, item.item);
      for (qsizetype l = 0; l < lines.size(); ++l) p.text("/F1", "8.5", kBlack, 78.0, ty - 11.5 * double(l), lines[l]);
      p.text("/F1", "8.5", kBlack, 341.0, ty, item.qty);
      p.text("/F1", "8.5", kBlack, 391.0, ty, item.unit);
      p.text("/F1", "8.5", kBlack, 439.0, ty, item.price);
      p.text("/F2", "8.5", kBlack, 505.0, ty, item.total);
      _r = b;
    }
  }

  // A page that continues the document says which document it belongs to and where it stands.
  // The first page of several says where it stands too; its header already names the document.
  void continuationLines() {
    if (_pages.size() < 2) return;
    const QString count = QString::number(_pages.size());
    for (qsizetype n = 0; n < _pages.size(); ++n) {
      if (n > 0) {
        _pages[n].text("/F2", "8.5", kBlack, "36", 818.0, _doc.documentTitle + QStringLiteral(" N° ") + _doc.documentNumber);
      }
      _pages[n].text("/F1", "8.5", kBlack, "480", 818.0,
                     QString::fromUtf8("Página ") + QString::number(n + 1) + QStringLiteral(" de ") + count);
    }
  }

  void closing() {
    const QStringList words = PdfText::wrap(QStringLiteral("SON: ") + _total.words, kWordsChars);
    const double wordsDepth = kWordsStep * double(words.size() - 1);
    // The words, the total and the two boxes below them need 160 points and the words' extra lines.
    if (_r - 160 - wordsDepth < kBottom) {
      newPage();
      _r = kContinuedTop;
    }
    PdfContent& p = page();
    double r = _r - 12;
    for (qsizetype l = 0; l < words.size(); ++l) p.text("/F2", "8.5", kBlack, "36", r - 10 - kWordsStep * double(l), words[l]);
    p.fillRect(QStringLiteral("0.93 0.93 0.93"), 391.0, r - 22, 168.0, 22.0);
    p.strokeRect(kBlack, "0.8", 391.0, r - 22, 168.0, 22.0);
    p.raw(QStringLiteral("BT /F2 9.5 Tf 0 0 0 rg ") + PdfNumber(401.0).text() + u' ' + PdfNumber(r - 14.5).text() +
          QStringLiteral(" Td (TOTAL:) Tj ET"));
    p.text("/F2", "10", kBlack, 483.0, r - 14.5, QStringLiteral("S/ ") + _total.figure);

    r -= wordsDepth;
    r -= 34;
    const QString grey = QStringLiteral("0.15 0.15 0.15");
    p.raw(QStringLiteral("0 0 0 RG 0.7 w 36 ") + PdfNumber(r - 92).text() + QStringLiteral(" 340 ") + PdfNumber(92.0).text() +
          QStringLiteral(" re S"));
    p.text("/F2", "8.5", kBlack, "44", r - 15, QStringLiteral("CONDICION DE PAGO: ") + _doc.paymentCondition);
    p.raw(QStringLiteral("BT /F2 8 Tf 0.15 0.15 0.15 rg 44 ") + PdfNumber(r - 29).text() + QStringLiteral(" Td (DETALLE DE PAGOS:) Tj ET"));
    p.text("/F1", "8", grey, "44", r - 41,
           QStringLiteral("- ") + _doc.paymentMethod + QStringLiteral(" : S/ ") + _total.figure + QStringLiteral(" (") +
               _doc.issueDate + u')');
    p.raw(QStringLiteral("BT /F2 8 Tf 0.15 0.15 0.15 rg 44 ") + PdfNumber(r - 55).text() + QStringLiteral(" Td (OBSERVACIONES:) Tj ET"));
    p.text("/F1", "8", QStringLiteral("0.20 0.20 0.20"), "44", r - 67,
           _doc.observation.isEmpty() ? QStringLiteral("-") : PdfText::wrap(_doc.observation, 54).first());

    p.raw(QStringLiteral("0 0 0 RG 0.7 w 386 ") + PdfNumber(r - 92).text() + QStringLiteral(" 173 ") + PdfNumber(92.0).text() +
          QStringLiteral(" re S"));
    p.raw(QStringLiteral("BT /F2 8.5 Tf 0 0 0 rg 412 ") + PdfNumber(r - 16).text() + QStringLiteral(" Td (DETALLES DE TU COMPRA) Tj ET"));
    if (!_doc.trackingUrl.isEmpty()) {
      p.raw(QStringLiteral("BT /F1 7.5 Tf 0.20 0.20 0.20 rg 396 ") + PdfNumber(r - 32).text() +
            QStringLiteral(" Td (Consulta y descarga tu comprobante en:) Tj ET"));
      const QStringList tracking = PdfText::wrap(trackingShown(_doc.trackingUrl), 32).mid(0, 2);
      for (qsizetype k = 0; k < tracking.size(); ++k) {
        p.text("/F2", "7.5", kBlack, "396", r - 46 - 11.0 * double(k), tracking[k]);
      }
    }
    // Up to two lines, the last where the layout puts its one line, within the box's right edge.
    const Fitted printed = fitted(QStringLiteral("Representacion impresa de ") + _doc.documentTitle, 155, 7, 5.5, false, 2);
    double y = r - 82 + (printed.size + 1.5) * double(printed.lines.size() - 1);
    for (const QString& line : printed.lines) {
      p.text("/F1", printed.size, QStringLiteral("0.35 0.35 0.35"), "396", y, line);
      y -= printed.size + 1.5;
    }
  }

  const SaleDocument& _doc;
  const PrintedTotal& _total;
  QList<PdfContent> _pages;
  double _r = 0;
};

}  // namespace

namespace SaleDocumentPdf {

Output build(const SaleDocument& document, const QString& format) {
  if (!document.error.isEmpty()) return {{}, document.error};
  const QString figure = NumberText::fixed(document.total, 2);
  const std::optional<QString> words = AmountInWords::soles(figure);
  if (!words) return {{}, QStringLiteral("el total ") + figure + QStringLiteral(" no se puede escribir en letras")};
  const PrintedTotal total{figure, *words};
  if (format == QLatin1String("ticket80")) return {Ticket(document, total).build(), {}};
  return {A4Page(document, total).build(), {}};
}

}  // namespace SaleDocumentPdf
