#include "widgets/chat/ixa_rich_text.h"

#include "core/ecma_pattern.h"
#include "core/sentence_text.h"
#include "core/text_bound.h"
#include "widgets/common/text_box.h"

#include <QPainter>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {
IxaTextStyle boldOf(const IxaTextStyle& style) {
  IxaTextStyle bold = style;
  bold.font.setWeight(QFont::ExtraBold);
  return bold;
}
}  // namespace

BoldSpanReader::BoldSpanReader(const QString& text, const IxaTextStyle& style, const IxaTextStyle& boldStyle)
    : _text(text), _style(style), _boldStyle(boldStyle) {}

// A span never crosses a line break, so each line is searched on its own: a search checks its whole
// subject first, and a search over the rest of a text of megabytes for each span would be quadratic.
void BoldSpanReader::lookAhead() {
  static const QRegularExpression pattern = EcmaPattern::compile(QStringLiteral("\\*\\*(.+?)\\*\\*"));
  _looked = true;
  while (true) {
    if (_lineMatches.hasNext()) {
      const QRegularExpressionMatch match = _lineMatches.next();
      _next = Span{_lineStart + match.capturedStart(), _lineStart + match.capturedEnd(), match.captured(1)};
      return;
    }
    if (_lineEnd >= _text.size()) {
      _next.reset();
      return;
    }
    _lineStart = _lineEnd < 0 ? 0 : _lineEnd + 1;
    _lineEnd = _text.indexOf(QLatin1Char('\n'), _lineStart);
    if (_lineEnd < 0) _lineEnd = _text.size();
    _lineMatches = pattern.globalMatch(QStringView(_text).sliced(_lineStart, _lineEnd - _lineStart));
  }
}

qsizetype BoldSpanReader::read(qsizetype units, QList<IxaTextRun>& runs) {
  qsizetype taken = 0;
  const auto add = [&](QString text, const IxaTextStyle& style) {
    taken += text.size();
    runs.append({std::move(text), style});
    _anyRun = true;
  };
  // Amounts are held only in what is read, as it is read, in a copy of that part: the text is
  // shared with the message and may be megabytes long.
  const auto held = [this](qsizetype from, qsizetype end) { return SentenceText::heldPart(_text, from, end); };
  // The end of a stretch cut after `wanted` units, moved past a high surrogate's partner.
  const auto cutAfter = [this](qsizetype from, qsizetype wanted, qsizetype limit) {
    qsizetype end = wanted >= limit - from ? limit : from + wanted;
    if (end < limit && _text.at(end - 1).isHighSurrogate()) ++end;
    return end;
  };
  while (!_atEnd && taken < units) {
    if (!_looked) lookAhead();
    if (_next) {
      // Text before a span stays as it is, marks included.
      if (_next->start > _cursor) {
        const qsizetype end = cutAfter(_cursor, units - taken, _next->start);
        add(_marks.bounded(held(_cursor, end)), _style);
        _cursor = end;
        continue;
      }
      add(_marks.bounded(SentenceText::withAmountsUnbroken(std::exchange(_next->inner, QString()))), _boldStyle);
      _cursor = _next->end;
      _looked = false;
      continue;
    }
    // After the last span every "**" goes, pairs taken from the left as QString::remove takes them.
    if (_cursor >= _text.size()) {
      if (!_anyRun) add(QString(), _style);
      _atEnd = true;
      break;
    }
    QString piece;
    const qsizetype wanted = units - taken;
    while (_cursor < _text.size() && piece.size() < wanted) {
      // The next "**" is looked for once, not at every step of a long stretch without one.
      if (_marksAt < _cursor) {
        _marksAt = _text.indexOf(QStringLiteral("**"), _cursor);
        if (_marksAt < 0) _marksAt = _text.size();
      }
      if (_marksAt == _cursor) {
        _cursor += 2;
        continue;
      }
      const qsizetype end = cutAfter(_cursor, wanted - piece.size(), _marksAt);
      piece += _marks.bounded(held(_cursor, end));
      _cursor = end;
    }
    // A tail made only of marks still gives its (empty) run.
    if (!piece.isEmpty() || _cursor >= _text.size()) add(std::move(piece), _style);
    if (_cursor >= _text.size()) _atEnd = true;
  }
  return taken;
}

QList<IxaTextRun> IxaRichText::parseBoldSpans(const QString& text, const IxaTextStyle& style,
                                             std::optional<IxaTextStyle> boldStyle) {
  BoldSpanReader reader(text, style, boldStyle.value_or(boldOf(style)));
  QList<IxaTextRun> runs;
  while (!reader.atEnd()) reader.read(std::numeric_limits<qsizetype>::max(), runs);
  return runs;
}

IxaRichText::IxaRichText(const QString& text, const IxaTextStyle& style, std::optional<IxaTextStyle> boldStyle,
                         QWidget* parent)
    : QWidget(parent), _text(text), _style(style), _boldStyle(boldStyle.value_or(boldOf(style))),
      _reader(text, _style, _boldStyle) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setAttribute(Qt::WA_TranslucentBackground);

  _textLayout.setFont(style.font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  _textLayout.setTextOption(option);
  // Drawing keeps the glyphs its last layout shaped instead of shaping the text again.
  _textLayout.setCacheEnabled(true);
  _shownLength = _stepEnd(0);
  _applyShown();
}

qsizetype IxaRichText::_stepEnd(qsizetype from) {
  _readPast(from + kShownStep);
  return std::min(TextBound::partEnd(_joined, from, kShownStep),
                  TextBound::boxEnd(_joined, from, TextBox::of(_style.font, TextBox::screenWidth(), kShownLines)));
}

void IxaRichText::_readPast(qsizetype length) {
  if (_joined.size() > length || _reader.atEnd()) return;
  const qsizetype first = _runs.size();
  _reader.read(length + 1 - _joined.size(), _runs);
  // Runs share one format per style, so a reply with a span per line stays linear.
  QTextCharFormat plain;
  plain.setFont(_style.font);
  plain.setForeground(_style.color);
  QTextCharFormat bold;
  bold.setFont(_boldStyle.font);
  bold.setForeground(_boldStyle.color);
  for (qsizetype i = first; i < _runs.size(); ++i) {
    const IxaTextRun& run = _runs.at(i);
    _formats.append({int(_joined.size()), int(run.text.size()), run.style == _boldStyle ? bold : plain});
    // Line breaks of the message become paragraph separators, which QTextLayout breaks on.
    _joined += QString(run.text).replace(QLatin1Char('\n'), QChar::LineSeparator);
  }
}

void IxaRichText::_applyShown() {
  QList<QTextLayout::FormatRange> formats;
  for (const QTextLayout::FormatRange& range : std::as_const(_formats)) {
    if (range.start >= _shownLength) break;
    formats.append({range.start, int(std::min<qsizetype>(range.length, _shownLength - range.start)), range.format});
  }
  _textLayout.setText(_joined.left(_shownLength));
  _textLayout.setFormats(formats);
  _laidOutWidth = -1;
  _naturalWidth = -1;
  _heights.clear();
}

void IxaRichText::showMore() {
  if (isComplete()) return;
  _shownLength = _stepEnd(_shownLength);
  _applyShown();
  updateGeometry();
  update();
}

QString IxaRichText::plainText() const {
  QString joined;
  for (const IxaTextRun& run : parseBoldSpans(_text, _style, _boldStyle)) joined += run.text;
  return joined;
}

int IxaRichText::_layout(int width) const {
  if (width == _laidOutWidth) return _laidOutHeight;
  const QFontMetricsF metrics(_style.font);
  const double lineHeight =
      _style.lineHeight > 0 ? std::max(metrics.height(), _style.font.pixelSize() * _style.lineHeight) : metrics.height();
  double y = 0;
  _textLayout.beginLayout();
  while (true) {
    QTextLine line = _textLayout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(std::max(1, width));
    // Each line sits centred in its line-height box.
    line.setPosition(QPointF(0, y + (lineHeight - line.height()) / 2));
    y += lineHeight;
  }
  _textLayout.endLayout();
  _laidOutWidth = width;
  _laidOutHeight = int(std::ceil(y));
  return _laidOutHeight;
}

int IxaRichText::heightForWidth(int width) const {
  if (const auto known = _heights.constFind(width); known != _heights.cend()) return *known;
  // A window dragged wider asks a new width at every step.
  if (_heights.size() >= 8) _heights.clear();
  return _heights[width] = _layout(width);
}

QSize IxaRichText::sizeHint() const {
  if (_naturalWidth < 0) {
    // The widest paragraph line when nothing wraps; at that width nothing wraps either, so the
    // height is this layout's and the text is not laid out again for it.
    _naturalHeight = _layout(1 << 20);
    double widest = 0;
    for (int i = 0; i < _textLayout.lineCount(); ++i) widest = std::max(widest, _textLayout.lineAt(i).naturalTextWidth());
    _naturalWidth = int(std::ceil(widest)) + 1;
    // A layout asks the height at the hint's width next; a reply of emoji costs its shaping at each pass.
    _heights.insert(_naturalWidth, _naturalHeight);
  }
  return {_naturalWidth, _naturalHeight};
}

// The height comes from heightForWidth; a minimum taken at a narrow width would make every list
// that holds the text as tall as the text wrapped word by word.
QSize IxaRichText::minimumSizeHint() const { return {40, QFontMetrics(_style.font).height()}; }

void IxaRichText::paintEvent(QPaintEvent*) {
  _layout(width());
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  _textLayout.draw(&painter, QPointF(0, 0));
}
