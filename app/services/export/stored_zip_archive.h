#pragma once
// The ZIP container of our workbooks: every entry stored uncompressed, names flagged as UTF-8,
// one fixed date (1 January 2022, 00:00) on every entry, no extra fields and no comment, so the
// same parts always give the same bytes.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Entry name (forward slashes, no leading slash) and its data, in archive order.
using ZipEntries = QList<QPair<QString, QByteArray>>;

class StoredZipArchive {
 public:
  // The whole archive: local headers with names and data, the central directory, the end record.
  static QByteArray build(const ZipEntries& entries);
  // CRC-32 of ZIP and zlib (reflected 0xEDB88320, start 0xFFFFFFFF, final complement).
  static quint32 crc32(const QByteArray& bytes);
};
