/*
 * Writes a ZIP archive in one pass over the entries. Each entry's header, name and data go
 * straight into the archive, while its directory record gathers in a second buffer with the offset
 * where the entry began. That buffer and the end record follow the last entry.
 */
#include "services/export/stored_zip_archive.h"

#include <array>

namespace {

constexpr quint16 kVersion = 20;
constexpr quint16 kUtf8NamesFlag = 0x0800;
// DOS packing: year - 1980 in the top 7 bits (42), month in 4 (1), day in 5 (1).
constexpr quint16 kDosDate2022 = 0x5421;

// A byte at a time from a table instead of eight shift steps per byte.
constexpr std::array<quint32, 256> makeCrcTable() {
  std::array<quint32, 256> table{};
  for (quint32 n = 0; n < 256; ++n) {
    quint32 c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<quint32, 256> kCrcTable = makeCrcTable();

// ZIP fields are little-endian: 0x0800 goes out as 00 08.
void put16(QByteArray& out, quint16 value) {
  out.append(char(value & 0xFF));
  out.append(char(value >> 8));
}

void put32(QByteArray& out, quint32 value) {
  for (int shift = 0; shift < 32; shift += 8) out.append(char((value >> shift) & 0xFF));
}

// The fields local headers and central entries share, from "version needed" to the name length.
void putCommonFields(QByteArray& out, quint32 crc, quint32 size, quint16 nameLength) {
  put16(out, kVersion);
  put16(out, kUtf8NamesFlag);
  put16(out, 0);  // stored
  put16(out, 0);  // 00:00:00
  put16(out, kDosDate2022);
  put32(out, crc);
  // Stored data has the same compressed and uncompressed size, hence twice.
  put32(out, size);
  put32(out, size);
  put16(out, nameLength);
  put16(out, 0);  // no extra field
}

}  // namespace

quint32 StoredZipArchive::crc32(const QByteArray& bytes) {
  quint32 crc = 0xFFFFFFFFu;
  for (const char byte : bytes) crc = kCrcTable[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

QByteArray StoredZipArchive::build(const ZipEntries& entries) {
  qsizetype total = 22;
  // An upper bound: the name appears twice, at up to 3 UTF-8 bytes per UTF-16 unit.
  for (const auto& [name, data] : entries) total += 30 + 46 + 2 * name.size() * 3 + data.size();
  QByteArray archive;
  archive.reserve(total);
  QByteArray central;
  quint32 offset = 0;
  for (const auto& [name, data] : entries) {
    const QByteArray utf8Name = name.toUtf8();
    const quint32 crc = crc32(data);
    const auto size = quint32(data.size());
    const auto nameLength = quint16(utf8Name.size());

    archive.append("PK\x03\x04", 4);
    putCommonFields(archive, crc, size, nameLength);
    archive.append(utf8Name);
    archive.append(data);

    central.append("PK\x01\x02", 4);
    put16(central, kVersion);  // made by: MS-DOS attributes
    putCommonFields(central, crc, size, nameLength);
    put16(central, 0);  // comment length
    put16(central, 0);  // disk number
    put16(central, 0);  // internal attributes
    put32(central, 0);  // external attributes
    // Where this entry's local header starts, so offset may advance only afterwards.
    put32(central, offset);
    central.append(utf8Name);

    offset += 30 + nameLength + size;
  }
  archive.append(central);
  archive.append("PK\x05\x06", 4);
  put16(archive, 0);
  put16(archive, 0);
  put16(archive, quint16(entries.size()));
  put16(archive, quint16(entries.size()));
  put32(archive, quint32(central.size()));
  // After the loop, offset is where the central directory begins.
  put32(archive, offset);
  put16(archive, 0);
  return archive;
}
