/*
 * Checks the stored zip writer in two ways: against bytes known from the zip format, and by
 * letting Python open a whole archive. The table-driven checksum is compared with a slow bitwise
 * one written here, so the two share no code. The last test also reads header fields at computed
 * offsets, which works because entries are stored uncompressed one after another.
 */
#include "services/export/stored_zip_archive.h"

#include "independent_reader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Bit by bit, the way the checksum is defined; the table-driven one must agree with it.
quint32 crcBitByBit(const QByteArray& bytes) {
  // Starting with all ones and inverting at the end gives 0 for empty input, as the test expects.
  quint32 crc = 0xFFFFFFFFu;
  for (const char byte : bytes) {
    crc ^= quint8(byte);
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return ~crc;
}

quint32 read32(const QByteArray& bytes, qsizetype at) {
  quint32 value = 0;
  // The lowest byte comes first in the file, so reading goes from the last byte back: 26 39 F4 CB
  // gives 0xCBF43926.
  for (int i = 3; i >= 0; --i) value = (value << 8) | quint8(bytes[at + i]);
  return value;
}

QString writeTemp(const QTemporaryDir& dir, const QByteArray& bytes) {
  const QString path = dir.filePath(QStringLiteral("archive.zip"));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return path;
}

}  // namespace

TEST(StoredZipArchive, ChecksumIsTheStandardOne) {
  EXPECT_EQ(StoredZipArchive::crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(StoredZipArchive::crc32({}), 0u);
  QByteArray every;
  // The i / 7 term keeps the pattern from repeating every 256 bytes.
  for (int i = 0; i < 4096; ++i) every.append(char((i * 131 + i / 7) & 0xFF));
  EXPECT_EQ(StoredZipArchive::crc32(every), crcBitByBit(every));
}

TEST(StoredZipArchive, EmptyArchiveIsOnlyTheEndRecord) {
  const QByteArray archive = StoredZipArchive::build({});
  // Four signature bytes and 18 zeros: no entries, no directory and no comment.
  EXPECT_EQ(archive, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
}

TEST(StoredZipArchive, PythonReadsEveryEntryStoredWithUtf8NamesAndTheFixedDate) {
  const ZipEntries entries{{QStringLiteral("a.txt"), QByteArray("hola")},
                           {QStringLiteral("vacío/ñandú.xml"), QByteArray()},
                           {QStringLiteral("xl/b.xml"), QByteArray("<x>Año</x>")}};
  const QByteArray archive = StoredZipArchive::build(entries);
  QTemporaryDir dir;
  const Json report = IndependentReader::python(QStringLiteral("zip_report.py"), {writeTemp(dir, archive)});
  ASSERT_TRUE(report.is_object());
  EXPECT_TRUE(report["testzip"].is_null());
  ASSERT_EQ(report["entries"].size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const Json& entry = report["entries"][i];
    EXPECT_EQ(JsonValues::toQString(entry["name"]), entries[i].first);
    EXPECT_TRUE(entry["utf8_flag"].get<bool>());
    EXPECT_EQ(entry["compress_type"], 0);
    EXPECT_EQ(entry["date_time"], Json::array({2022, 1, 1, 0, 0, 0}));
    EXPECT_EQ(entry["crc"].get<quint32>(), StoredZipArchive::crc32(entries[i].second));
    EXPECT_EQ(JsonValues::toQString(entry["data"]), QString::fromUtf8(entries[i].second));
  }
  // The name length counts UTF-8 bytes: "vacío/ñandú.xml" is 15 characters, 18 bytes.
  const qsizetype second = 30 + 5 + 4;
  // The second header starts at 39: 30 fixed bytes, 5 of "a.txt" and 4 of "hola". The name length
  // is at 26 within it and the checksum at 14.
  EXPECT_EQ(quint8(archive[second + 26]), 18);
  EXPECT_EQ(read32(archive, second + 14), 0u);  // the empty entry's checksum
}
