/*
 * Draws an executive report as a PDF, block by block, from a card's title, summary, figures, chart
 * and table. A cursor, _y, falls from the top of the page as blocks are drawn, since PDF
 * coordinates grow upwards from the bottom left. Blocks check the room left and start a new page
 * when it is short, and the table does so row by row. Footers come last, because "Página 1 de 3"
 * needs the final page count.
 */
#include "services/export/pdf_report.h"

#include "core/chart_colors.h"
#include "core/cell_numbers.h"
#include "core/chart_series.h"
#include "core/ecma_pattern.h"
#include "core/json.h"
#include "core/machine_amount.h"
#include "core/number_text.h"
#include "core/written_number.h"
#include "services/export/pdf_text.h"
#include "services/export/pdf_writer.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

namespace {

const QString kInk = QStringLiteral("0.06 0.09 0.16");
// The banner's texts stop short of the stamp box; the page's texts short of its right edge.
constexpr double kBannerWidth = 465 - 8 - 36;
// From the left margin at 36 to the right edge at 559, which leaves 36 points of a 595-point page
// on the other side.
constexpr double kPageWidth = 523;
// Table cells and column titles, in points.
constexpr double kCellSize = 8.2;
constexpr double kHeaderSize = 8;

// Pads to two digits, so 7 becomes "07"; longer numbers are not cut.
QString twoDigits(int value) { return QString::number(value).rightJustified(2, u'0'); }

QString stampOf(const QDateTime& now) {
  const QDate d = now.date();
  const QTime t = now.time();
  return twoDigits(d.day()) + u'/' + twoDigits(d.month()) + u'/' + QString::number(d.year()) + u' ' + twoDigits(t.hour()) +
         u':' + twoDigits(t.minute());
}

// Decides the unit of the whole chart from words in the card's title, in any case. "Stock por
// sede" is written in units, any title without these words as money.
bool countsUnits(const QString& title) {
  const QString lower = title.toLower();
  return lower.contains(QLatin1String("stock")) || lower.contains(QLatin1String("inventario")) ||
         lower.contains(QLatin1String("unidades"));
}

// Builds one report and is then spent: the table's column lists are only appended to, so build
// must run once per object. It keeps references to the names and the card, which must outlive it.
class ReportBuilder {
 public:
  ReportBuilder(const QString& establishment, const InsightCardModel& card, const QString& company, const QDateTime& now)
      : _establishment(establishment), _card(card), _company(company), _stamp(stampOf(now)),
        _file(595, 842, expectedSize(card)) {}

  // The order of calls is the order on paper, as each block starts where the last one left _y. The
  // tests here are also preconditions: the figures divide by the number of items and the table
  // reads its first row, so neither may run on an empty list.
  QByteArray build(const std::optional<QString>& summary) {
    startNewPage(true);
    titleBlock();
    if (summary && !summary->trimmed().isEmpty()) summaryBlock(*summary);
    if (!_card.items.isEmpty()) figuresBlock();
    if (_card.chartPoints && !_card.chartPoints->isEmpty()) chartBlock();
    if (_card.tableRows && !_card.tableRows->isEmpty()) tableBlock();
    footers();
    return _file.finish();
  }

 private:
  // Valid only after startNewPage has run. Blocks take their reference after any page break; one
  // taken earlier would go on drawing on the previous page.
  PdfContent& page() { return *_page; }

  // About what the file takes: a few kilobytes of blocks and some 130 bytes a table cell.
  static qsizetype expectedSize(const InsightCardModel& card) {
    const qsizetype rows = card.tableRows ? card.tableRows->size() : 0;
    const qsizetype columns = card.tableColumns && !card.tableColumns->isEmpty() ? card.tableColumns->size() : 6;
    // Only an estimate to size the output. 100 rows of 6 columns give 16384 + 100 * (100 + 780) =
    // 104384 bytes.
    return 16384 + rows * (100 + columns * 130);
  }

  // Adds a page, draws its banner and sets _y below it. The first page has the tall banner, whose
  // green strip ends at 741, and starts at 714; the others have a band ending at 789 and start at
  // 766, which gives them more room.
  void startNewPage(bool isFirst) {
    _page = &_file.newPage();
    PdfContent& p = page();
    if (isFirst) {
      p.raw(QStringLiteral("0.06 0.09 0.16 rg 0 746 595 96 re f"));
      p.raw(QStringLiteral("0.12 0.62 0.35 rg 0 741 595 5 re f"));
      p.raw(QStringLiteral("0.12 0.62 0.35 rg 36 804 54 18 re f"));
      p.text(kHelveticaBold, QStringLiteral("1 1 1"), {"45", "809", 90 - 45 - 4, "9"}, QStringLiteral("IXA IA"));
      p.text(kHelveticaBold, QStringLiteral("1 1 1"), {"98", "807", kBannerWidth + 36 - 98, "15", 10},
             QStringLiteral("KORVALIS - REPORTE EJECUTIVO"));
      p.text(kHelveticaBold, QStringLiteral("0.55 0.92 0.72"), {"36", "782", kBannerWidth, "10.5", 7}, _company.toUpper());
      p.text(kHelvetica, QStringLiteral("0.82 0.88 0.95"), {"36", "766", kBannerWidth, "9.5", 7},
             QStringLiteral("Establecimiento: ") + _establishment + QStringLiteral("   |   Emisión: ") + _stamp);
      p.raw(QStringLiteral("0.12 0.16 0.24 rg 465 762 94 56 re f"));
      p.raw(QStringLiteral("0.20 0.75 0.45 RG 0.8 w 465 762 94 56 re S"));
      // The stamp box's own lines, inside its 94 points.
      const double boxWidth = 559 - 4 - 475;
      p.text(kHelveticaBold, QStringLiteral("0.45 0.90 0.68"), {"475", "802", boxWidth, "8.5", 6}, QStringLiteral("REPORTE OFICIAL"));
      p.text(kHelvetica, QStringLiteral("0.85 0.90 0.96"), {"475", "788", boxWidth, "8", 6}, QStringLiteral("Versión v0.9.4"));
      p.text(kHelvetica, QStringLiteral("0.65 0.74 0.84"), {"475", "774", boxWidth, "7.5", 6}, QStringLiteral("Verificado en vivo"));
      _y = 714;
    } else {
      p.raw(QStringLiteral("0.06 0.09 0.16 rg 0 792 595 50 re f"));
      p.raw(QStringLiteral("0.12 0.62 0.35 rg 0 789 595 3 re f"));
      p.text(kHelveticaBold, QStringLiteral("1 1 1"), {"36", "814", kPageWidth, "11", 8}, QStringLiteral("KORVALIS · ") + _card.title);
      p.text(kHelvetica, QStringLiteral("0.78 0.85 0.94"), {"36", "800", kPageWidth, "8.5", 6.5},
             _company + QStringLiteral(" - ") + _establishment + QStringLiteral("  |  Continuación de reporte"));
      _y = 766;
    }
  }

  // "Sede Centro"; a name that already says it is a branch ("Sede Principal") as it is.
  QString establishmentPlace() const {
    // Compiled once and kept. The word boundary matters: "Sede Norte" stays as it is, while
    // "Sedentaria" is not taken for a branch and becomes "Sede Sedentaria".
    static const QRegularExpression named = EcmaPattern::compile(QStringLiteral("^sede\\b"), EcmaPattern::Flag::IgnoreCase);
    return named.match(_establishment.trimmed()).hasMatch() ? _establishment.trimmed() : QStringLiteral("Sede ") + _establishment;
  }

  void titleBlock() {
    // A long title or subtitle takes a second line and pushes what follows down.
    _y -= 15 + page().text(kHelveticaBold, kInk, {"36", _y, kPageWidth, "14", 10, 2, 15}, _card.title.toUpper()).depth();
    // A missing or blank subtitle is replaced by the company and the establishment, so the line
    // under the title is not left empty.
    const QString subtitle = _card.subtitle && !_card.subtitle->trimmed().isEmpty()
                                 ? _card.subtitle->trimmed()
                                 : _company + QStringLiteral(" · ") + establishmentPlace();
    // The text is drawn at the old _y, as the right side is evaluated before the subtraction. The
    // cursor then falls by the depth the text reports plus 10, and the rule below is drawn at the
    // new height.
    _y -= 10 + page().text(kHelvetica, QStringLiteral("0.38 0.45 0.55"), {"36", _y, kPageWidth, "9.5", 7.5, 2, 11}, subtitle).depth();
    page().line(QStringLiteral("0.82 0.86 0.91"), "0.9", "36", _y, "559", _y);
    _y -= 16;
  }

  void summaryBlock(const QString& summary) {
    // Each piece wraps inside the box; eight lines in all, the last piece cut where they run out.
    constexpr int kLines = 8;
    // Pieces are wrapped before anything is drawn, because the box's height, and so the page it
    // goes on, depends on the number of lines. Pieces of 3, 4 and 5 lines take 3, 4 and the 1 line
    // left.
    QList<PdfText::Fitted> pieces;
    int count = 0;
    for (const QString& piece : summary.split(u'\n')) {
      if (piece.trimmed().isEmpty() || count == kLines) continue;
      pieces << PdfContent::fitted(kHelvetica, summaryBox(0, kLines - count), piece);
      count += int(pieces.last().lines.size());
    }
    if (count == 0) return;
    // Eight lines give 8 * 12.5 + 26 = 126 points. If the bottom edge would fall under 70, the
    // whole box moves to a new page; it is not split.
    const double h = count * 12.5 + 26;
    if (_y - h < 70) startNewPage(false);
    const double b = _y - h;
    PdfContent& p = page();
    p.fillRect(QStringLiteral("0.94 0.99 0.96"), "36", b, "523", h);
    p.strokeRect(QStringLiteral("0.74 0.93 0.80"), "0.7", "36", b, "523", h);
    p.fillRect(QStringLiteral("0.12 0.62 0.35"), "36", b, "4.5", h);
    p.text(kHelveticaBold, QStringLiteral("0.08 0.45 0.25"), {"48", _y - 14, kPageWidth - 24, "9.5"},
           QStringLiteral("RESUMEN EJECUTIVO DE IXA"));
    double ty = _y - 27;
    // Counts lines as the wrapping pass did, so each piece is drawn with the same line allowance
    // it was fitted with.
    int used = 0;
    for (const PdfText::Fitted& piece : pieces) {
      p.text(kHelvetica, QStringLiteral("0.12 0.18 0.26"), summaryBox(ty, kLines - used), piece);
      used += int(piece.lines.size());
      ty -= 12.2 * double(piece.lines.size());
    }
    _y = b - 16;
  }

  // The one description of a summary line's box, used both to wrap and to draw. Wrapping passes 0
  // for y, as the position is not known yet.
  static PdfTextBox summaryBox(double y, int lines) { return {"48", y, kPageWidth - 24, "9", 0, lines, 12.2}; }

  void figuresBlock() {
    // At 140 the tiles still fit: their top is at 130 and their bottom at 74, above the footer.
    if (_y < 140) startNewPage(false);
    PdfContent& p = page();
    p.text(kHelveticaBold, kInk, {"36", _y, kPageWidth, "10.5"}, QStringLiteral("INDICADORES CLAVE DE GESTIÓN"));
    _y -= 10;
    const double top = _y;
    const int k = int(std::min<qsizetype>(4, _card.items.size()));
    // Shares 523 points among the tiles, with gaps of 10. Four tiles are (523 - 30) / 4 = 123.25
    // wide, a single one takes all 523. Items past the fourth are not drawn.
    const double w = (523.0 - (k - 1) * 10.0) / k;
    for (int i = 0; i < k; ++i) {
      const CardItem& item = _card.items[i];
      const double x = 36 + i * (w + 10);
      // One colour for the tile's top strip and its trend text, chosen from the label and the
      // position.
      const QString c = PdfContent::colour(ChartColors::resolveVibrantChartColor(item.label, i));
      p.fillRect(QStringLiteral("0.97 0.98 0.99"), x, top - 56, w, 56.0);
      p.strokeRect(QStringLiteral("0.80 0.84 0.90"), "0.7", x, top - 56, w, 56.0);
      p.raw(c + QStringLiteral(" rg ") + PdfNumber(x).text() + u' ' + PdfNumber(top - 3.8).text() + u' ' +
            PdfNumber(w).text() + QStringLiteral(" 3.8 re f"));
      p.text(kHelveticaBold, QStringLiteral("0.40 0.47 0.56"), {x + 8, top - 16, w - 16, "7.5", 6}, item.label.toUpper());
      p.text(kHelveticaBold, QStringLiteral("0.06 0.10 0.18"), {x + 8, top - 33, w - 16, "12", 8}, item.value);
      if (item.trend && !item.trend->isEmpty()) p.text(kHelveticaBold, c, {x + 8, top - 46, w - 16, "7.5", 6}, *item.trend);
    }
    // The tile's 56 points and a gap of 20 before the next block.
    _y = top - 76;
  }

  QString amountText(double value, bool units) const {
    return units ? NumberText::fixed(value, 0) + QStringLiteral(" unid.") : WrittenNumber::money(value);
  }

  void chartBlock() {
    const QList<double>& all = *_card.chartPoints;
    // The block lists the largest points, then the rest; its total and their shares count every point.
    const QList<qsizetype> ranked = ChartSeries::listed(all, _card.chartRest, ChartSeries::kListed);
    const QList<qint64> tenths = ChartSeries::shareTenths(all, ranked);
    const bool endsInRest = _card.chartRest > 0;
    const int n = int(ranked.size());
    const QStringList labels = _card.chartLabels.value_or(QStringList());
    // Taken over all points, not just the listed ones, so the heading's amount stands for the
    // whole series.
    const double total = std::accumulate(all.begin(), all.end(), 0.0);
    const auto point = [&](int place) { return all[ranked[place]]; };
    // The ranked list holds indices into the card's points, so labels and colours follow the
    // original position, not the place in the list. QStringList::value gives an empty string when
    // there are fewer labels than points, where indexing would be out of range.
    const auto label = [&](int place) { return ChartSeries::pointName(labels.value(ranked[place]), ranked[place]); };
    const auto colour = [&](int place) {
      return PdfContent::colour(ChartColors::resolveVibrantChartColor(label(place), int(ranked[place])));
    };
    const bool units = countsUnits(_card.title);
    // Five rows give 5 * 22 + 62 = 172 points. Rows start 62 below the top and are 21.5 apart, so
    // the fifth is written at 148, with 24 points left under it.
    const double h = n * 22 + 62;
    if (_y - h < 75) startNewPage(false);
    const double b = _y - h;
    PdfContent& p = page();
    p.fillRect(QStringLiteral("0.98 0.99 1.00"), "36", b, "523", h);
    p.strokeRect(QStringLiteral("0.78 0.83 0.90"), "0.8", "36", b, "523", h);
    p.fillRect(kInk, "36", _y - 24, "523", "24");
    p.text(kHelveticaBold, QStringLiteral("1 1 1"), {"46", _y - 15.5, 400 - 8 - 46, "9.5", 7},
           QStringLiteral("ESTUDIO GRÁFICO COMPARATIVO Y DISTRIBUCIÓN PORCENTUAL"));
    p.text(kHelveticaBold, QStringLiteral("0.35 0.92 0.72"), {"400", _y - 15.5, 559 - 8 - 400, "8.5", 6},
           units ? NumberText::fixed(total, 0) + QStringLiteral(" unid. (100%)")
                 : QStringLiteral("Total: ") + WrittenNumber::money(total) + QStringLiteral(" (100%)"));
    p.fillRect(QStringLiteral("0.91 0.94 0.97"), 48.0, _y - 42, 499.0, "10");
    // Guards the division below. With a total of zero or less, the grey track is left bare.
    if (total > 0) {
      double x = 48;
      for (int i = 0; i < n; ++i) {
        const double s = point(i) / total * 499;
        // Slices under one point are neither drawn nor counted in x. Written as a negation so that
        // a NaN is skipped as well.
        if (!(s >= 1)) continue;
        // Leaves a 1.2-point gap after each slice except the last and the very thin ones. A point
        // of 50 in a total of 200 covers 124.75 points and is drawn 123.55 wide; x still advances
        // by the full share, so the gaps do not add up.
        const double drawn = (i != n - 1 && s > 2.5) ? s - 1.2 : s;
        p.fillRect(colour(i), x, _y - 42, drawn, "10");
        x += s;
      }
    }
    double m = 0;
    // Looks at every listed row instead of taking the first, because the rest comes last whatever
    // its size. If no value is above zero, 1 stands in so that the bars can be divided.
    for (int i = 0; i < n; ++i) m = std::max(m, point(i));
    if (!(m > 0)) m = 1;
    for (int i = 0; i < n; ++i) {
      const double ry = _y - 62 - 21.5 * i;
      // Scaled against the largest listed value: 100 beside a largest of 400 gives 53.75 of 215
      // points. Zero, negative and tiny values still get a bar of 4.
      const double bar = std::clamp(point(i) / m * 215, 4.0, 215.0);
      const QString c = colour(i);
      p.raw(c + QStringLiteral(" rg 48 ") + PdfNumber(ry - 1.5).text() + QStringLiteral(" 8.5 8.5 re f"));
      // The closing rest row has no rank number, since it is not one of the ranked points.
      p.text(kHelveticaBold, QStringLiteral("0.12 0.18 0.26"), {"61", ry, 202 - 6 - 61, "8.5", 6.5},
             endsInRest && i == n - 1 ? label(i) : u'#' + QString::number(i + 1) + u' ' + label(i));
      p.fillRect(QStringLiteral("0.91 0.94 0.97"), "202", ry - 2, "215", "10.5");
      p.fillRect(c, "202", ry - 2, bar, "10.5");
      p.text(kHelveticaBold, QStringLiteral("0.06 0.10 0.18"), {"426", ry, 559 - 6 - 426, "8.5", 6},
             amountText(point(i), units) + QStringLiteral(" (") + ChartSeries::shareText(tenths[i]) + u')');
    }
    _y = b - 20;
  }

  // Needs the columns, widths and edge lists that tableBlock prepares. It is drawn again on every
  // page the rows run on to, and moves _y down by its own 22 points.
  void drawTableHeader() {
    PdfContent& p = page();
    p.fillRect(kInk, 36.0, _y - 22, 523.0, 22.0);
    for (qsizetype j = 0; j < _columns.size(); ++j) {
      p.text(kHelveticaBold, QStringLiteral("1 1 1"), {_cellX[j], _y - 14, _widths[j] - 10, kHeaderSize, 6}, _columns[j].toUpper());
      if (j > 0) p.line(QStringLiteral("0.22 0.28 0.38"), "0.5", _edgeText[j], _y - 22, _edgeText[j], _y);
    }
    _y -= 22;
  }

  // What each column needs: room for its widest number, and for its title at full size where the
  // table is wide enough for every title; a column's other text wraps.
  QList<double> leastWidths(const QList<Json>& rows) const {
    // Two candidate lists are built together: numbers holds the strict minimum, titled also makes
    // room for the title. The 10 added is the 5-point padding on both sides, the same 10 that cell
    // boxes take off their width.
    QList<double> numbers;
    QList<double> titled;
    for (const QString& column : _columns) {
      const bool money = PdfText::isCurrencyColumn(column);
      const std::string key = column.toStdString();
      double widest = 0;
      for (const Json& row : rows) widest = std::max(widest, PdfText::widestNumber(PdfText::plain(cellText(row, key)), kCellSize, money));
      numbers << widest + 10;
      titled << std::max(numbers.last(), PdfText::width(PdfText::plain(column.toUpper()), kHeaderSize, true) + 10);
    }
    // Titles get their full size for all columns or for none. Titled widths adding up to 500 are
    // used; at 540 they would overrun the 523 points, and the number widths go on instead.
    return std::accumulate(titled.begin(), titled.end(), 0.0) <= 523.0 ? titled : numbers;
  }

  void tableBlock() {
    const QList<Json>& rows = *_card.tableRows;
    if (_card.tableColumns && !_card.tableColumns->isEmpty()) {
      _columns = *_card.tableColumns;
    } else if (rows.first().is_object()) {
      // Without declared columns the first row's keys are used. A key that appears only in later
      // rows gets no column.
      for (auto it = rows.first().begin(); it != rows.first().end(); ++it) _columns << QString::fromStdString(it.key());
    }
    _widths = PdfText::columnWidths(_columns, leastWidths(rows));
    // Running left edges, one more than there are columns: widths of 100 and 60 give 36, 136 and
    // 196.
    _x = {36.0};
    for (const double w : _widths) _x << _x.last() + w;
    // Column edges are written on every row; their texts are made once.
    for (qsizetype j = 0; j < _columns.size(); ++j) {
      _edgeText << PdfNumber(_x[j]);
      _cellX << PdfNumber(_x[j] + 5);
      // A cell's lines stay between its column's separators, three at most.
      _cellBoxes << PdfTextBox{_cellX[j], 0.0, _widths[j] - 10, kCellSize, 0, 3, 11};
      _keys.push_back(_columns[j].toStdString());
    }
    // From 120 the title and header leave the cursor at 90, enough for a one-line row of 19 points
    // above the floor of 58. This keeps the header from standing alone at the foot of a page in
    // the usual case.
    if (_y < 120) startNewPage(false);
    page().text(kHelveticaBold, kInk, {"36", _y, kPageWidth, "10.5"},
                QStringLiteral("DETALLE DE REGISTROS (") + QString::number(rows.size()) + u')');
    _y -= 8;
    drawTableHeader();

    QList<double> sums(_columns.size(), 0.0);
    // Kept apart from the sums so that a column whose amounts add up to zero still shows its
    // total, while one without a readable amount shows none.
    QList<bool> hasSum(_columns.size(), false);
    QList<bool> currency;
    for (const QString& column : _columns) currency << PdfText::isCurrencyColumn(column);
    CellNumbers sent(_card.tableNumbers);
    QList<PdfText::Fitted> cells;
    cells.reserve(_columns.size());
    const PdfNumber left(36.0), width(523.0);
    for (qsizetype r = 0; r < rows.size(); ++r) {
      cells.clear();
      qsizetype lineCount = 1;
      for (qsizetype j = 0; j < _columns.size(); ++j) {
        const QString text = cellText(rows[r], _keys[j]);
        if (currency[j]) {
          // A money cell shows its amount to the céntimo; the total adds the amount itself.
          std::optional<double> amount = sent.at(_keys[j], r);
          // The number sent with the card comes first; the cell's text is read only when there is
          // none. A cell that gives no amount either way, such as "-", is shown but adds nothing.
          if (!amount) amount = MachineAmount::read(text);
          if (amount) {
            sums[j] += *amount;
            hasSum[j] = true;
          }
        }
        // Every cell is fitted before the row is drawn, because the tallest one sets the height of
        // the row. The font must match the one used for drawing below, or the lines would be
        // measured with other widths.
        cells << PdfContent::fitted(currency[j] ? kHelveticaBold : kHelvetica, _cellBoxes[j], text);
        lineCount = std::max(lineCount, cells.last().lines.size());
      }
      // One line makes a row of 19 points, the maximum of three makes 41.
      const double h = lineCount * 11 + 8;
      // A row is not split: if its bottom would fall under 58 it goes whole to a new page, with
      // the header repeated. The floor keeps rows clear of the footer's rule at 42.
      if (_y - h < 58) {
        startNewPage(false);
        drawTableHeader();
      }
      const double b = _y - h;
      // The row's edges are written many times; their texts are made once.
      const PdfNumber top(_y), bottom(b), height(h);
      PdfContent& p = page();
      p.fillRect(r % 2 == 0 ? QStringLiteral("1 1 1") : QStringLiteral("0.96 0.97 0.99"), left, bottom, width, height);
      p.strokeRect(QStringLiteral("0.82 0.86 0.91"), "0.5", left, bottom, width, height);
      for (qsizetype j = 0; j < _columns.size(); ++j) {
        if (j > 0) p.line(QStringLiteral("0.86 0.89 0.93"), "0.4", _edgeText[j], bottom, _edgeText[j], top);
        // A copy, so that the shared box keeps y at 0; only the height on the page differs from
        // row to row.
        PdfTextBox box = _cellBoxes[j];
        box.y = _y - 11.5;
        p.text(currency[j] ? kHelveticaBold : kHelvetica,
               currency[j] ? QStringLiteral("0.06 0.38 0.22") : QStringLiteral("0.15 0.20 0.28"), box, cells[j]);
      }
      _y = b;
    }

    // With one row the total would only repeat it, and without any summed column there is nothing
    // to write.
    if (rows.size() < 2 || !hasSum.contains(true)) return;
    if (_y - 20 < 58) startNewPage(false);
    const double b = _y - 20;
    PdfContent& p = page();
    p.fillRect(QStringLiteral("0.91 0.97 0.93"), 36.0, b, 523.0, 20.0);
    p.strokeRect(QStringLiteral("0.12 0.62 0.35"), "0.8", 36.0, b, 523.0, 20.0);
    p.text(kHelveticaBold, QStringLiteral("0.06 0.12 0.20"), {41.0, _y - 13, _widths[0] - 10, "8.5", 6},
           QStringLiteral("TOTAL GENERAL"));
    // Starts at the second column because the first holds the "TOTAL GENERAL" label.
    for (qsizetype j = 1; j < _columns.size(); ++j) {
      if (!hasSum[j]) continue;
      p.text(kHelveticaBold, QStringLiteral("0.06 0.42 0.24"), {_cellX[j], _y - 13, _widths[j] - 10, "8.5", 6},
             WrittenNumber::money(sums[j]));
    }
    _y = b;
  }

  // The text of a cell, used for measuring as well as drawing so that both see the same. A row
  // that is not an object, a missing key, a null and blank text all give "-", so the result is not
  // empty.
  static QString cellText(const Json& row, const std::string& column) {
    QString text = QStringLiteral("-");
    if (row.is_object()) {
      const auto it = row.find(column);
      if (it != row.end() && !it->is_null()) text = JsonValues::textForm(*it);
    }
    text = text.trimmed();
    return text.isEmpty() ? QStringLiteral("-") : text;
  }

  // Runs after every block, when pageCount is final, and goes back over the pages to write on each
  // one's closing content.
  void footers() {
    const qsizetype n = _file.pageCount();
    for (qsizetype i = 0; i < n; ++i) {
      PdfContent& p = _file.closing(i);
      p.raw(QStringLiteral("0.82 0.86 0.91 RG 0.7 w 36 42 m 559 42 l S"));
      // The page count keeps its corner; the line before it stops short of it.
      p.text(kHelvetica, QStringLiteral("0.42 0.48 0.58"), {"36", "28", 495 - 8 - 36, "8", 6},
             QStringLiteral("Korvalis · Reporte generado por Ixa (v0.9.4) · ") + _company + QStringLiteral(" (") +
                 _establishment + u')');
      p.text(kHelveticaBold, QStringLiteral("0.12 0.45 0.28"), {"495", "28", 559 - 495, "8", 6},
             QStringLiteral("Página ") + QString::number(i + 1) + QStringLiteral(" de ") + QString::number(n));
    }
  }

  // References to build's arguments, not copies. Only the stamp is owned, as it is made from the
  // time in the constructor.
  const QString& _establishment;
  const InsightCardModel& _card;
  const QString& _company;
  QString _stamp;
  PdfFile _file;
  PdfContent* _page = nullptr;
  double _y = 0;
  QStringList _columns;
  QList<double> _widths;
  QList<double> _x;
  QList<PdfNumber> _edgeText;
  QList<PdfNumber> _cellX;
  QList<PdfTextBox> _cellBoxes;
  std::vector<std::string> _keys;
};

}  // namespace

namespace PdfReport {

QByteArray build(const QString& establishmentName, const InsightCardModel& card, const QString& companyName,
                 const std::optional<QString>& summaryText, const QDateTime& now) {
  // The builder is a temporary that ends with this statement, so its references stay valid. The
  // time comes from the caller, which makes the printed stamp independent of the system clock.
  return ReportBuilder(establishmentName, card, companyName, now).build(summaryText);
}

}  // namespace PdfReport
