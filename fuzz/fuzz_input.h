#pragma once
// The fuzzer's bytes as the text and byte forms the readers take.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

inline QByteArray fuzzBytes(const uint8_t* data, size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Decoded as a reply is: UTF-8 with bad sequences replaced.
inline QString fuzzText(const uint8_t* data, size_t size) { return QString::fromUtf8(fuzzBytes(data, size)); }
