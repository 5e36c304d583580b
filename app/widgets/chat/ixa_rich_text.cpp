#include "widgets/chat/ixa_rich_text.h"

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
    : _lines(text), _style(style), _boldStyle(boldStyle) {}

qsizetype BoldSpanReader::read(qsizetype units, QList<IxaTextRun>& runs) {
  qsizetype taken = 0;
  const qsizetype first = runs.size();
  const auto add = [&](QString text, bool bold) {
    if (text.isEmpty() && _anyRun) return;
    const IxaTextStyle& style = bold ? _boldStyle : _style;
    taken += text.size();
    _anyRun = true;
    // Runs of one call are joined; earlier ones may already be laid out.
    if (runs.size() > first && runs.last().style == style)
      runs.last().text += text;
    else
      runs.append({std::move(text), style});
  };
  while (!_atEnd && taken < units) {
    if (_spanAt >= _line.size()) {
      if (_lines.atEnd()) {
        if (!_anyRun) add(QString(), false);
        _atEnd = true;
        break;
      }
      _line = _lines.nextLine();
      _spanAt = 0;
      _offset = 0;
      continue;
    }
    const ReplyMarkup::Span& span = _line.at(_spanAt);
    if (span.bold) {
      add(_marks.bounded(SentenceText::withAmountsUnbroken(span.text)), true);
      ++_spanAt;
      continue;
    }
    // A plain stretch is cut after the units wanted, never inside a surrogate pair; its amounts are
    // held in the part cut, read from the part and its edges only.
    const qsizetype size = span.text.size();
    const qsizetype wanted = units - taken;
    qsizetype end = wanted >= size - _offset ? size : _offset + wanted;
    if (end < size && span.text.at(end - 1).isHighSurrogate()) ++end;
    add(_marks.bounded(SentenceText::heldPart(span.text, _offset, end)), false);
    if (end >= size) {
      ++_spanAt;
      _offset = 0;
    } else {
      _offset = end;
    }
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
