/*
 * Tells a received file's kind from its leading bytes and builds the local name to match. kindOf
 * runs on the content first, and its answer decides the extension localName appends, whatever the
 * sent name claimed.
 */
#include "services/export/received_file.h"

#include "core/ecma_pattern.h"
#include "platform/file_name_fit.h"

#include <QRegularExpression>

namespace ReceivedFile {
namespace {

QString extensionOf(Kind kind) {
  switch (kind) {
    case Kind::pdf:
      return QStringLiteral(".pdf");
    case Kind::xlsx:
      return QStringLiteral(".xlsx");
    case Kind::png:
      return QStringLiteral(".png");
    case Kind::none:
      break;
  }
  return {};
}

QString trimDotsAndBlanks(QString text) {
  qsizetype start = 0;
  while (start < text.size() && (text[start] == u'.' || text[start].isSpace())) ++start;
  qsizetype end = text.size();
  while (end > start && (text[end - 1] == u'.' || text[end - 1].isSpace())) --end;
  return text.mid(start, end - start);
}

bool isDeviceName(const QString& stem) {
  static const QRegularExpression device =
      EcmaPattern::compile(QStringLiteral("^(con|prn|aux|nul|com[0-9]|lpt[0-9])$"), EcmaPattern::Flag::IgnoreCase);
  return device.match(stem).hasMatch();
}

}  // namespace

Kind kindOf(const QByteArray& bytes) {
  if (bytes.startsWith("%PDF-")) return Kind::pdf;
  if (bytes.startsWith("\x89PNG\r\n\x1a\n")) return Kind::png;
  // Every ZIP archive can start with these four bytes, so the workbook's own entry name must
  // appear as well.
  if (bytes.startsWith("PK\x03\x04") && bytes.contains("xl/workbook.xml")) return Kind::xlsx;
  return Kind::none;
}

QString localName(const QString& sentName, Kind kind) {
  const QString extension = extensionOf(kind);
  // Both separators count, whichever comes last; with neither, lastIndexOf gives -1 and the whole
  // name is kept.
  QString base = sentName.mid(std::max(sentName.lastIndexOf(u'/'), sentName.lastIndexOf(u'\\')) + 1);
  QString cleaned;
  for (const QChar ch : base) {
    const bool control = ch.unicode() < 0x20 || ch.unicode() == 0x7f || ch.category() == QChar::Other_Format;
    cleaned += (control || QStringLiteral("<>:\"|?*").contains(ch)) ? QChar(u'_') : ch;
  }
  QString stem = trimDotsAndBlanks(cleaned);
  // A foreign extension is dropped: "foto.jpg" with PNG bytes becomes "foto.png".
  if (!stem.endsWith(extension, Qt::CaseInsensitive)) {
    const qsizetype dot = stem.lastIndexOf(u'.');
    if (dot > 0) stem.truncate(dot);
  }
  if (stem.endsWith(extension, Qt::CaseInsensitive)) stem.chop(extension.size());
  // Trimmed again, since removing the extension or cutting can expose a dot or blank.
  stem = trimDotsAndBlanks(FileNameFit::fitted(stem, extension).chopped(extension.size()));
  if (stem.isEmpty()) stem = QStringLiteral("Archivo_Ixa");
  // Checked last, on the final stem: "con .pdf" trims to "con" and becomes "_con.pdf".
  if (isDeviceName(stem)) stem.prepend(u'_');
  return stem + extension;
}

}  // namespace ReceivedFile
