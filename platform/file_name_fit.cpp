/*
 * Shortens file names to a limit counted in UTF-8 bytes, cutting the stem between whole visible
 * characters and keeping the ending.
 */
#include "platform/file_name_fit.h"

#include <QTextBoundaryFinder>

namespace FileNameFit {
namespace {

// Longer "extensions" are part of the name: a point inside a sentence starts none.
constexpr qsizetype kMaxExtensionLength = 16;

qsizetype utf8Bytes(QStringView text) {
  qsizetype bytes = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i].unicode();
    if (unit < 0x80) {
      bytes += 1;
    } else if (unit < 0x800) {
      bytes += 2;
    } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
      bytes += 4;
      // A surrogate pair is one character, so its second half is skipped.
      ++i;
    } else {
      bytes += 3;
    }
  }
  return bytes;
}

}  // namespace

QString fitted(const QString& stem, const QString& ending) {
  const qsizetype room = kMaxBytes - utf8Bytes(ending);
  // The ending alone is too long, so everything is cut as one stem; with an empty ending this
  // can't recurse again.
  if (room < 0) return fitted(stem + ending, QString());
  if (utf8Bytes(stem) <= room) return stem + ending;
  QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, stem);
  qsizetype kept = 0;
  qsizetype bytes = 0;
  for (qsizetype next = characters.toNextBoundary(); next > 0; next = characters.toNextBoundary()) {
    bytes += utf8Bytes(QStringView(stem).sliced(kept, next - kept));
    if (bytes > room) break;
    kept = next;
  }
  return stem.left(kept) + ending;
}

QString extension(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  // A leading point starts no extension, so ".profile" has none, while "a.txt" gives ".txt". The
  // length limit includes the point.
  return dot > 0 && name.size() - dot <= kMaxExtensionLength ? name.mid(dot) : QString();
}

QString fitted(const QString& name) {
  const QString ending = extension(name);
  return fitted(name.chopped(ending.size()), ending);
}

}  // namespace FileNameFit
