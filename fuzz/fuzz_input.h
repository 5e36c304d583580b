#pragma once
// The fuzzer's bytes as the text and byte forms the readers take.
#include "core/json.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <cstddef>
#include <cstdint>

inline QByteArray fuzzBytes(const uint8_t* data, size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Decoded as a reply is: UTF-8 with bad sequences replaced.
inline QString fuzzText(const uint8_t* data, size_t size) { return QString::fromUtf8(fuzzBytes(data, size)); }

// Readers that touch settings, locale or timers need an application object, made once.
inline void fuzzApplication() {
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
}

// A reply with a "cards" list, as the assistant answers; none for anything else.
inline std::optional<Json> fuzzCardsReply(const uint8_t* data, size_t size) {
  fuzzApplication();
  std::optional<Json> reply = JsonValues::parseObject(fuzzText(data, size));
  if (!reply || !JsonValues::arrayAt(*reply, "cards")) return std::nullopt;
  return reply;
}
