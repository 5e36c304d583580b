/*
 * Turns a sale document into PDF bytes, either one narrow roll or a run of A4 pages. The entry
 * point at the end formats the total once, gets its words, and hands both to one of two layout
 * classes, or returns an error text with no bytes. Both layouts keep a running height that starts
 * near the top of the page and falls as things are drawn, because PDF coordinates grow upwards.
 * Wrapped texts lower it by the lines they really took, so the drawing steps must run in reading
 * order.
 */
#include "services/export/sale_document_pdf.h"

#include "core/ecma_pattern.h"
#include "core/written_number.h"
#include "services/export/amount_in_words.h"
#include "services/export/pdf_text.h"
#include "services/export/pdf_writer.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kBlack = QStringLiteral("0 0 0");
// In PDF points, 72 to the inch: 226 / 72 * 25.4 is about 79.7 mm, the width of the till roll.
constexpr int kTicketWidth = 226;
constexpr int kTicketHeight = 650;
// The lowest baseline a ticket line may have before the roll grows.
constexpr double kTicketBottom = 14;
// Ticket lines run between the roll's margins at 10 and 216.
constexpr double kRollLeft = 10;
// Ends at the right margin: 10 + 206 = 216.
constexpr double kRollWidth = 206;

QString trackingShown(const QString& url) {
  static const QRegularExpression scheme = EcmaPattern::compile(QStringLiteral("^https?://"));
  QString shown = url;
  return shown.remove(scheme);
}

// The total as the document prints it, and its words read from that very text.
struct PrintedTotal {
  // Without the currency sign; each place that prints it puts "S/ " in front.
  QString figure;
  QString words;
};

// Keeps references to the document and the total, so both must outlive it. _y is the baseline of
// the next line, and it is what tells build() whether the roll was long enough.
class Ticket {
 public:
  Ticket(const SaleDocument& doc, const PrintedTotal& total) : _doc(doc), _total(total) {}

  // Drawn once on the standard roll; when the items run past its foot, again on a longer one.
  QByteArray build() {
    int height = kTicketHeight;
    draw(height);
    // After a pass _y is where one more line would stand. If it ends at -40, the roll grows by 54
    // to 704 and the second pass ends at 14. No text's wrapping depends on the height, so both
    // passes use the same depth. Rounding up keeps the whole-number height from falling short.
    if (_y < kTicketBottom) {
      height += int(std::ceil(kTicketBottom - _y));
      draw(height);
    }
    return PdfDocument::assemble({_content.text()}, kTicketWidth, height);
  }

 private:
  void draw(int height) {
    // A second pass must start from empty content, or it would be added to the first one.
    _content = PdfContent();
    _content.raw(QStringLiteral("1 1 1 rg 0 0 226.0 ") + PdfNumber(double(height)).text() + QStringLiteral(" re f"));
    _y = height - 22;
    centerText(_doc.tradeName.toUpper(), 11.0, true);
    // The legal name is left out when it is the trade name in another letter case, so the same
    // name is not printed twice.
    if (!_doc.companyName.isEmpty() && _doc.companyName.toUpper() != _doc.tradeName.toUpper()) {
      centerText(_doc.companyName.toUpper(), 8.5, true);
    }
    // An absent field costs no space, since only the printing helpers move _y.
    if (!_doc.ruc.isEmpty()) centerText(QStringLiteral("R.U.C.: ") + _doc.ruc, 8.5, true);
    if (!_doc.establishmentAddress.isEmpty()) centerText(_doc.establishmentAddress, 7.5);
    if (!_doc.ubigeo.isEmpty()) centerText(_doc.ubigeo, 7.2);
    if (!_doc.phone.isEmpty()) centerText(QStringLiteral("Telf: ") + _doc.phone, 7.5);
    dashedLine();
    centerText(_doc.documentTitle, 9.5, true);
    centerText(_doc.documentNumber, 10.0, true);
    dashedLine();
    leftLine(kHelvetica, "7.5", QStringLiteral("CLIENTE: ") + _doc.customerName, 10, 3);
    leftLine(kHelvetica, "7.5", _doc.customerDocLabel + QStringLiteral(": ") + _doc.customerDoc, 10, 2);
    leftLine(kHelvetica, "7.5", QStringLiteral("FECHA: ") + _doc.issueDate + u' ' + _doc.issueTime, 10, 2);
    if (!_doc.seller.isEmpty()) leftLine(kHelvetica, "7.5", QStringLiteral("VENDEDOR: ") + _doc.seller, 10, 2);
    dashedLine();
    // The amounts keep the right of the roll from 174; descriptions stop short of it.
    constexpr double kAmountLeft = 174, kTextWidth = kAmountLeft - 4 - kRollLeft;
    // Both column titles share one baseline, so _y moves only after the second.
    _content.text(kHelveticaBold, kBlack, {"10", _y, kTextWidth, "7.5"}, QStringLiteral("CANT  DESCRIPCION"));
    _content.text(kHelveticaBold, kBlack, {"178", _y, kRollLeft + kRollWidth - 178, "7.5", 5}, QStringLiteral("TOTAL"));
    _y -= 8;
    dashedLine();
    for (const SaleDocumentItem& item : _doc.items) {
      // The amount goes first, level with the first line of the description. Only the description
      // moves _y: three wrapped lines take 30 points, and the next item starts below them.
      _content.text(kHelveticaBold, kBlack, {"174", _y, kRollLeft + kRollWidth - kAmountLeft, "7.5", 5},
                    QStringLiteral("S/ ") + item.total);
      _y -= 10 * _content.text(kHelvetica, kBlack, {"10", _y, kTextWidth, "7.5", 0, 4, 10},
                               item.qty + QStringLiteral(" x ") + item.name).lines;
    }
    dashedLine();
    // The label has 158 - 4 - 10 = 144 points, which ends it 4 short of the figure on the same
    // line.
    _content.text(kHelveticaBold, kBlack, {"10", _y, 158 - 4 - kRollLeft, "9.5"}, QStringLiteral("TOTAL A PAGAR:"));
    _content.text(kHelveticaBold, kBlack, {"158", _y, kRollLeft + kRollWidth - 158, "9.5", 6}, QStringLiteral("S/ ") + _total.figure);
    _y -= 13;
    // The words may wrap to four lines, so the lines that follow are placed by the count actually
    // printed.
    _y -= 9.5 * _content.text(kHelvetica, QStringLiteral("0.15 0.15 0.15"), {"10", _y, kRollWidth, "7", 0, 4, 9.5},
                              QStringLiteral("SON: ") + _total.words).lines;
    leftLine(kHelveticaBold, "7.5", QStringLiteral("CONDICION: ") + _doc.paymentCondition, 10, 2);
    leftLine(kHelvetica, "7.5", QStringLiteral("PAGO: ") + _doc.paymentMethod + QStringLiteral(" - S/ ") + _total.figure, 10, 2);
    if (!_doc.observation.isEmpty()) leftLine(kHelvetica, "7.2", QStringLiteral("OBS: ") + _doc.observation, 9.5, 4);
    dashedLine();
    centerText(QStringLiteral("DETALLES DE TU COMPRA"), 8.0, true);
    if (!_doc.trackingUrl.isEmpty()) centerText(trackingShown(_doc.trackingUrl), 7.0);
    _y -= 4;
    centerText(QStringLiteral("Representacion impresa de la ") + _doc.documentTitle, 6.8);
  }

  // Centred on the roll by its printed width, on up to three lines.
  void centerText(const QString& text, double size, bool bold = false) {
    // The text may shrink by up to 2 points as well as wrap. _y then falls by the step and line
    // count that the printing reports, not by those asked for.
    const PdfPrinted printed = _content.text(bold ? kHelveticaBold : kHelvetica, kBlack,
                                             {kRollLeft, _y, kRollWidth, size, size - 2, 3, size + 4, true}, text);
    _y -= printed.step * printed.lines;
  }

  // Each rule takes 12 points in all: it stands 2 below the current _y and leaves 10 to the next
  // baseline.
  void dashedLine() {
    _y -= 2;
    _content.dashedLine(QStringLiteral("0.2 0.2 0.2"), "0.6", "10", _y, 216.0, _y);
    _y -= 10;
  }

  // The line limit bounds the wrapping, but only lines really printed cost a step: with step 10, a
  // two-line customer name takes 20 points.
  void leftLine(const PdfFont& font, const char* size, const QString& text, double step, int lines) {
    _y -= step * _content.text(font, kBlack, {"10", _y, kRollWidth, size, 0, lines, step}, text).lines;
  }

  const SaleDocument& _doc;
  const PrintedTotal& _total;
  PdfContent _content;
  double _y = 0;
};

// Draws the A4 layout over as many pages as the items need. _r is the lower edge of what is
// already drawn and so the top of the next block; header(), items() and closing() hand it on from
// one to the next.
class A4Page {
 public:
  A4Page(const SaleDocument& doc, const PrintedTotal& total) : _doc(doc), _total(total) {}

  QByteArray build() {
    // The order matters: a page must exist before anything draws on it, header() sets the _r that
    // items() starts from, and the page labels come last because they print the final page count.
    newPage();
    header();
    items();
    closing();
    continuationLines();
    return _file.finish();
  }

 private:
  // Rows and the closing block that would reach below this go to a new page.
  static constexpr double kBottom = 36;
  // Continued pages start here, below the page label at 818.
  static constexpr double kContinuedTop = 806;
  // Left edges of the six item columns; the last one ends at the table's right edge, 36 + 523 =
  // 559.
  static constexpr double kEdges[] = {36, 72, 327, 379, 427, 493};
  // Texts in the document box stop this short of the right edge at 559.
  static constexpr double kBoxRight = 559 - 6;
  // Where a cell's text must end: short of the next column's rule.
  static double columnRight(int column) { return (column < 5 ? kEdges[column + 1] : 559.0) - 3; }
  // Used both to wrap the total's words and to reserve room for them, so the two cannot drift
  // apart.
  static constexpr double kWordsStep = 10.5;

  PdfContent& page() { return *_page; }

  void newPage() {
    // From here on page() means the new page; a reference taken from it earlier still means the
    // page before.
    _page = &_file.newPage();
    page().raw(QStringLiteral("1 1 1 rg 0 0 595 842 re f"));
  }

  void header() {
    PdfContent& p = page();
    // The issuer's lines stay left of the document box; a long name takes a second line and the
    // lines under it move down.
    constexpr double kIssuerWidth = 365 - 8 - 36;
    // Baseline of the issuer's next line; it ends up deciding how high the customer box can stand.
    double a = 795.0;
    a -= 15 + p.text(kHelveticaBold, kBlack, {"36", a, kIssuerWidth, "13", 9, 2, 14}, _doc.tradeName.toUpper()).depth();
    a -= 13 + p.text(kHelveticaBold, QStringLiteral("0.12 0.12 0.12"), {"36", a, kIssuerWidth, "9.5", 7, 2, 11},
                     _doc.companyName.toUpper())
                  .depth();
    const auto infoLine = [&](const QString& text, int lines) {
      a -= 11.5 * p.text(kHelvetica, QStringLiteral("0.20 0.20 0.20"), {"36", a, kIssuerWidth, "8.5", 7, lines, 11.5}, text).lines;
    };
    if (!_doc.establishmentAddress.isEmpty()) infoLine(_doc.establishmentAddress.toUpper(), 2);
    if (!_doc.ubigeo.isEmpty()) infoLine(_doc.ubigeo, 1);
    if (!_doc.phone.isEmpty()) infoLine(QStringLiteral("Telefono: ") + _doc.phone, 1);
    if (!_doc.email.isEmpty()) infoLine(QStringLiteral("Email: ") + _doc.email, 1);

    // The document box spans 730 to 808, and the rules at 782 and 756 cut it into three bands of
    // 26 points: tax number, title, document number. The shading comes first because later
    // painting covers earlier painting.
    p.fillRect(QStringLiteral("0.93 0.93 0.93"), 365.0, 756.0, 194.0, "26");
    p.raw(QStringLiteral("0 0 0 RG 1.1 w 365.0 730.0 194.0 78.0 re S"));
    p.line(kBlack, "0.8", 365.0, 782.0, 559.0, 782.0);
    p.line(kBlack, "0.8", 365.0, 756.0, 559.0, 756.0);
    p.text(kHelveticaBold, kBlack, {391.0, 791.0, kBoxRight - 391, "10.5", 7},
           _doc.ruc.isEmpty() ? QStringLiteral("COMPROBANTE OFICIAL") : QStringLiteral("R.U.C. N° ") + _doc.ruc);
    documentTitle();
    p.text(kHelveticaBold, kBlack, {403.0, 738.0, kBoxRight - 403, "11", 7}, QStringLiteral("N° ") + _doc.documentNumber);

    // The customer box starts 10 below the lower of the issuer's last line and 718, which is
    // itself 12 below the document box. An issuer block ending at 740 gives 708; one ending at 700
    // gives 690.
    a = std::min(a, 718.0) - 10;
    p.raw(QStringLiteral("0 0 0 RG 0.8 w 36 ") + PdfNumber(a - 62).text() + QStringLiteral(" 523 ") +
          PdfNumber(62.0).text() + QStringLiteral(" re S"));
    // Three baselines 16 points apart inside the box, which is 62 high.
    const double r1 = a - 15, r2 = a - 31, r3 = a - 47;
    // Two columns of label and value; each text stops short of what stands right of it.
    const auto label = [&](const char* x, double right, double y, const QString& text) {
      // The x given as text is turned back into a number to get the width: from 44 to a value at
      // 105, the label has 105 - 4 - 44 = 57 points.
      p.text(kHelveticaBold, kBlack, {x, y, right - 4 - PdfNumber(x).value(), "8.5", 6}, text);
    };
    const auto value = [&](const char* x, double right, double y, const QString& text) {
      p.text(kHelvetica, kBlack, {x, y, right - 6 - PdfNumber(x).value(), "8.5", 7}, QStringLiteral(": ") + text);
    };
    label("44", 105, r1, QStringLiteral("CLIENTE"));
    value("105", 350, r1, _doc.customerName);
    label("44", 105, r2, _doc.customerDocLabel);
    value("105", 350, r2, _doc.customerDoc);
    label("44", 105, r3, QStringLiteral("DIRECCION"));
    value("105", 350, r3, _doc.customerAddress.isEmpty() ? QStringLiteral("-") : _doc.customerAddress);
    label("350", 445, r1, QStringLiteral("FECHA DE EMISION"));
    // kBoxRight + 6 is the box edge at 559; value() takes the 6 off again, so the text ends at
    // 553.
    value("445", kBoxRight + 6, r1, _doc.issueDate);
    label("350", 445, r2, QStringLiteral("HORA DE EMISION"));
    value("445", kBoxRight + 6, r2, _doc.issueTime);
    if (!_doc.seller.isEmpty()) {
      label("350", 445, r3, QStringLiteral("VENDEDOR"));
      value("445", kBoxRight + 6, r3, _doc.seller);
    }
    // The customer box takes 62 points and the gap below it 14; the items table starts here.
    _r = a - 76;
  }

  // The title on the box's shaded band: where the layout puts it when it fits, else shrunk to fit
  // the band, on two lines when one is not enough.
  void documentTitle() {
    constexpr double kBandLeft = 365, kInset = 8;
    // Titles of up to 16 characters start at 409 and have 144 points; longer ones start further
    // left and have 174.
    const double x = _doc.documentTitle.size() <= 16 ? 409.0 : 379.0;
    if (x + PdfText::width(PdfText::plain(_doc.documentTitle), 10.5, true) <= kBoxRight) {
      page().text(kHelveticaBold, kBlack, {x, 765.0, kBoxRight - x, "10.5"}, _doc.documentTitle);
      return;
    }
    // One line sits where the layout puts its one line; two share the band's height.
    PdfTextBox box{kBandLeft + kInset, 765.0, kBoxRight - kBandLeft - kInset, "10.5", 6.5, 2, 12};
    // Fitted once and drawn from that same result, so the height picked from the line count
    // matches what is printed.
    const PdfText::Fitted title = PdfContent::fitted(kHelveticaBold, box, _doc.documentTitle);
    // With a step of 12 the two lines stand at 771 and 759, evenly around the single line's 765.
    if (title.lines.size() > 1) box.y = 771.0;
    page().text(kHelveticaBold, kBlack, box, title);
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
      // The first column needs no rule of its own, since the frame already draws its left side.
      if (c > 0) p.line(kBlack, "0.6", kEdges[c], hb, kEdges[c], t);
      p.text(kHelveticaBold, kBlack, {kEdges[c] + 6, t - 13.5, columnRight(c) - kEdges[c] - 6, "8.5", 6},
             QLatin1String(titles[c]));
    }
    _r = hb;
  }

  void items() {
    tableHeader();
    for (const SaleDocumentItem& item : _doc.items) {
      // The name is measured before its row has a place, so y stays 0 until the page is settled.
      PdfTextBox nameBox{78.0, 0.0, columnRight(1) - 78, "8.5", 0, 4, 11.5};
      const PdfText::Fitted name = PdfContent::fitted(kHelvetica, nameBox, item.name);
      // The longest column sets the row height: one line gives 20, two give 32, and the limit of
      // four gives 56.
      const double h = double(name.lines.size()) * 12 + 8;
      // A row is never split. With _r at 60, a two-line name would end at 28, below the margin, so
      // the whole row moves to a new page and follows a repeated table header there.
      if (_r - h < kBottom) {
        newPage();
        _r = kContinuedTop;
        tableHeader();
      }
      const double b = _r - h;
      // Taken after the possible page break; a reference taken before it would draw the row on the
      // full page.
      PdfContent& p = page();
      p.strokeRect(kBlack, "0.6", 36.0, b, 523.0, h);
      for (int c = 1; c < 6; ++c) p.line(kBlack, "0.5", kEdges[c], b, kEdges[c], _r);
      // The other cells stand level with the first line of a wrapped name.
      const double ty = _r - 13;
      const auto cell = [&](const PdfFont& font, double x, int column, const QString& text) {
        p.text(font, kBlack, {x, ty, columnRight(column) - x, "8.5", 5.5}, text);
      };
      cell(kHelvetica, 48.0, 0, item.item);
      nameBox.y = ty;
      p.text(kHelvetica, kBlack, nameBox, name);
      cell(kHelvetica, 341.0, 2, item.qty);
      cell(kHelvetica, 391.0, 3, item.unit);
      cell(kHelvetica, 439.0, 4, item.price);
      cell(kHelveticaBold, 505.0, 5, item.total);
      _r = b;
    }
  }

  // A page that continues the document says which document it belongs to and where it stands.
  // The first page of several says where it stands too; its header already names the document.
  void continuationLines() {
    if (_file.pageCount() < 2) return;
    const QString count = QString::number(_file.pageCount());
    for (qsizetype n = 0; n < _file.pageCount(); ++n) {
      // Reaches back to each page by its index, since _page holds only the last one opened.
      PdfContent& p = _file.closing(n);
      if (n > 0) {
        p.text(kHelveticaBold, kBlack, {"36", 818.0, 480 - 8 - 36, "8.5", 6.5},
                       _doc.documentTitle + QStringLiteral(" N° ") + _doc.documentNumber);
      }
      p.text(kHelvetica, kBlack, {"480", 818.0, 559 - 480, "8.5", 6},
                     QString::fromUtf8("Página ") + QString::number(n + 1) + QStringLiteral(" de ") + count);
    }
  }

  void closing() {
    PdfTextBox wordsBox{"36", 0.0, 391 - 8 - 36, "8.5", 0, 4, kWordsStep};
    const PdfText::Fitted words = PdfContent::fitted(kHelveticaBold, wordsBox, QStringLiteral("SON: ") + _total.words);
    // Depth beyond the first line: three lines add 2 * 10.5 = 21.
    const double wordsDepth = kWordsStep * double(words.lines.size() - 1);
    // The words, the total and the two boxes below them need 160 points and the words' extra lines.
    if (_r - 160 - wordsDepth < kBottom) {
      newPage();
      _r = kContinuedTop;
    }
    PdfContent& p = page();
    double r = _r - 12;
    wordsBox.y = r - 10;
    p.text(kHelveticaBold, kBlack, wordsBox, words);
    p.fillRect(QStringLiteral("0.93 0.93 0.93"), 391.0, r - 22, 168.0, 22.0);
    p.strokeRect(kBlack, "0.8", 391.0, r - 22, 168.0, 22.0);
    p.text(kHelveticaBold, kBlack, {401.0, r - 14.5, 483 - 4 - 401, "9.5"}, QStringLiteral("TOTAL:"));
    p.text(kHelveticaBold, kBlack, {483.0, r - 14.5, 559 - 4 - 483, "10", 6}, QStringLiteral("S/ ") + _total.figure);

    // Lowered only now, so the total box stays level with the first line of the words. The next 34
    // points are the total box's 22 and a gap of 12.
    r -= wordsDepth;
    r -= 34;
    const QString grey = QStringLiteral("0.15 0.15 0.15");
    p.raw(QStringLiteral("0 0 0 RG 0.7 w 36 ") + PdfNumber(r - 92).text() + QStringLiteral(" 340 ") + PdfNumber(92.0).text() +
          QStringLiteral(" re S"));
    // The payment box runs from 36 to 376, the purchase box from 386 to 559.
    constexpr double kPaymentWidth = 376 - 6 - 44, kPurchaseWidth = 559 - 6 - 396;
    p.text(kHelveticaBold, kBlack, {"44", r - 15, kPaymentWidth, "8.5", 6.5},
           QStringLiteral("CONDICION DE PAGO: ") + _doc.paymentCondition);
    p.text(kHelveticaBold, grey, {"44", r - 29, kPaymentWidth, "8"}, QStringLiteral("DETALLE DE PAGOS:"));
    p.text(kHelvetica, grey, {"44", r - 41, kPaymentWidth, "8", 6},
           QStringLiteral("- ") + _doc.paymentMethod + QStringLiteral(" : S/ ") + _total.figure + QStringLiteral(" (") +
               _doc.issueDate + u')');
    p.text(kHelveticaBold, grey, {"44", r - 55, kPaymentWidth, "8"}, QStringLiteral("OBSERVACIONES:"));
    // Two lines at most, at r - 67 and r - 77, inside the box that ends at r - 92.
    p.text(kHelvetica, QStringLiteral("0.20 0.20 0.20"), {"44", r - 67, kPaymentWidth, "8", 0, 2, 10},
           _doc.observation.isEmpty() ? QStringLiteral("-") : _doc.observation);

    p.raw(QStringLiteral("0 0 0 RG 0.7 w 386 ") + PdfNumber(r - 92).text() + QStringLiteral(" 173 ") + PdfNumber(92.0).text() +
          QStringLiteral(" re S"));
    p.text(kHelveticaBold, kBlack, {"412", r - 16, 559 - 6 - 412, "8.5", 6}, QStringLiteral("DETALLES DE TU COMPRA"));
    // Without an address its lead-in is left out too; the box keeps its size.
    if (!_doc.trackingUrl.isEmpty()) {
      p.text(kHelvetica, QStringLiteral("0.20 0.20 0.20"), {"396", r - 32, kPurchaseWidth, "7.5", 6},
             QStringLiteral("Consulta y descarga tu comprobante en:"));
      p.text(kHelveticaBold, kBlack, {"396", r - 46, kPurchaseWidth, "7.5", 6, 2, 11}, trackingShown(_doc.trackingUrl));
    }
    // Up to two lines, the last where the layout puts its one line.
    PdfTextBox printedBox{"396", r - 82, kPurchaseWidth, "7", 5.5, 2, 8.5};
    const PdfText::Fitted printed =
        PdfContent::fitted(kHelvetica, printedBox, QStringLiteral("Representacion impresa de ") + _doc.documentTitle);
    // The first line is raised by one step, scaled to the fitted size, for each line after it. At
    // size 7, two lines start at r - 73.5 and end at r - 82; a single line stays at r - 82.
    printedBox.y = r - 82 + 8.5 * printed.size / 7 * double(printed.lines.size() - 1);
    p.text(kHelvetica, QStringLiteral("0.35 0.35 0.35"), printedBox, printed);
  }

  const SaleDocument& _doc;
  const PrintedTotal& _total;
  PdfFile _file{595, 842, 16384};
  // Null until newPage() has run, so nothing may call page() before that.
  PdfContent* _page = nullptr;
  double _r = 0;
};

}  // namespace

namespace SaleDocumentPdf {

// A document that could not be read is refused before any drawing, and so is a total with no
// words. On success the error is empty.
Output build(const SaleDocument& document, const QString& format) {
  if (!document.error.isEmpty()) return {{}, document.error};
  const QString figure = WrittenNumber::plain(document.total, WrittenNumber::Kind::Amount);
  const std::optional<QString> words = AmountInWords::soles(figure);
  if (!words) return {{}, QStringLiteral("el total ") + figure + QStringLiteral(" no se puede escribir en letras")};
  const PrintedTotal total{figure, *words};
  // The layout keeps references to the local total, which works because its bytes are finished
  // before this function returns.
  if (format == QLatin1String("ticket80")) return {Ticket(document, total).build(), {}};
  return {A4Page(document, total).build(), {}};
}

}  // namespace SaleDocumentPdf
