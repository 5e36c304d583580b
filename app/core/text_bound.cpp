#include "core/text_bound.h"

namespace TextBound {

QString MarkRuns::bounded(QStringView piece) {
  QString shown;
  qsizetype copied = 0;
  for (qsizetype at = 0; at < piece.size();) {
    const bool pair = piece.at(at).isHighSurrogate() && at + 1 < piece.size() && piece.at(at + 1).isLowSurrogate();
    const char32_t codePoint = pair ? QChar::surrogateToUcs4(piece.at(at), piece.at(at + 1)) : piece.at(at).unicode();
    const qsizetype next = at + (pair ? 2 : 1);
    _inRow = QChar::combiningClass(codePoint) == 0 ? 0 : _inRow + 1;
    if (_inRow > kMarksInRow) {
      if (shown.isNull()) shown.reserve(piece.size());
      shown += piece.sliced(copied, at - copied);
      copied = next;
    }
    at = next;
  }
  if (copied == 0) return piece.toString();
  shown += piece.sliced(copied);
  return shown;
}

QString shownPart(QStringView text, qsizetype from, qsizetype length) {
  return MarkRuns().bounded(text.sliced(from, partEnd(text, from, length) - from));
}

QString shownStart(QStringView text, qsizetype length) {
  const qsizetype end = partEnd(text, 0, length);
  const QString shown = MarkRuns().bounded(text.first(end));
  return end < text.size() ? shown + QChar(0x2026) : shown;
}

}  // namespace TextBound
