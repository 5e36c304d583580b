#include "widgets/chat/ixa_rich_text.h"

#include "core/ecma_pattern.h"
#include "core/text_bound.h"

#include <QPainter>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace {
const QString kMark = QStringLiteral("**");

IxaTextStyle boldOf(const IxaTextStyle& style) {
  IxaTextStyle bold = style;
  bold.font.setWeight(QFont::ExtraBold);
  return bold;
}
}  // namespace

QList<IxaTextRun> IxaRichText::parseBoldSpans(const QString& text, const IxaTextStyle& style,
                                             std::optional<IxaTextStyle> boldStyle) {
  static const QRegularExpression pattern = EcmaPattern::compile(QStringLiteral("\\*\\*(.+?)\\*\\*"));
  const IxaTextStyle bold = boldStyle.value_or(boldOf(style));
  QList<IxaTextRun> runs;
  qsizetype cursor = 0;
  auto matches = pattern.globalMatch(text);
  while (matches.hasNext()) {
    const QRegularExpressionMatch match = matches.next();
    if (match.capturedStart() > cursor) runs.append({text.mid(cursor, match.capturedStart() - cursor), style});
    runs.append({match.captured(1), bold});
    cursor = match.capturedEnd();
  }
  if (cursor < text.size()) runs.append({text.mid(cursor).remove(kMark), style});
  if (runs.isEmpty()) runs.append({QString(text).remove(kMark), style});
  return runs;
}

IxaRichText::IxaRichText(const QString& text, const IxaTextStyle& style, std::optional<IxaTextStyle> boldStyle,
                         QWidget* parent)
    : QWidget(parent), _runs(parseBoldSpans(text, style, std::move(boldStyle))), _style(style) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setAttribute(Qt::WA_TranslucentBackground);

  // A long reply has a run per bold span: its runs share one format per style, and the joined text
  // is sized once, so building them stays linear in the text.
  QList<QPair<IxaTextStyle, QTextCharFormat>> formatOfStyle;
  qsizetype length = 0;
  for (const IxaTextRun& run : _runs) length += run.text.size();
  _joined.reserve(length);
  for (const IxaTextRun& run : _runs) {
    auto known = std::find_if(formatOfStyle.cbegin(), formatOfStyle.cend(),
                              [&](const auto& styled) { return styled.first == run.style; });
    if (known == formatOfStyle.cend()) {
      QTextCharFormat format;
      format.setFont(run.style.font);
      format.setForeground(run.style.color);
      formatOfStyle.append({run.style, format});
      known = std::prev(formatOfStyle.cend());
    }
    _formats.append({int(_joined.size()), int(run.text.size()), known->second});
    _joined += run.text;
  }
  // Line breaks of the message become paragraph separators, which QTextLayout breaks on.
  _joined.replace(QLatin1Char('\n'), QChar::LineSeparator);
  _textLayout.setFont(style.font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  _textLayout.setTextOption(option);
  _shownLength = TextBound::partEnd(_joined, 0, kShownStep);
  _applyShown();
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
}

void IxaRichText::showMore() {
  if (isComplete()) return;
  _shownLength = TextBound::partEnd(_joined, _shownLength, kShownStep);
  _applyShown();
  updateGeometry();
  update();
}

QString IxaRichText::plainText() const {
  QString joined;
  for (const IxaTextRun& run : _runs) joined += run.text;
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

int IxaRichText::heightForWidth(int width) const { return _layout(width); }

QSize IxaRichText::sizeHint() const {
  if (_naturalWidth < 0) {
    // The widest paragraph line when nothing wraps.
    _layout(1 << 20);
    double widest = 0;
    for (int i = 0; i < _textLayout.lineCount(); ++i) widest = std::max(widest, _textLayout.lineAt(i).naturalTextWidth());
    _naturalWidth = int(std::ceil(widest)) + 1;
  }
  return {_naturalWidth, _layout(_naturalWidth)};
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
