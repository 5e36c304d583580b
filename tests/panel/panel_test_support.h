/*
 * Shared by the panel's tests: parses JSON literals, fills cards and messages with just the fields
 * a test needs, and lets GoogleTest print Qt texts legibly.
 */
#pragma once
// Small builders for reply cards and messages in the panel's tests.
#include "models/chat_message.h"

#include <QString>
#include <QStringList>
#include <ostream>

// Readable failures for Qt texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* out) { *out << list.join(" | ").toStdString(); }

namespace PanelTest {

inline Json json(const char* text) { return Json::parse(text); }

inline InsightCardModel card(const QString& id, const QString& title = QStringLiteral("Resumen")) {
  InsightCardModel model;
  model.id = id;
  model.title = title;
  return model;
}

inline ChatMessage reply(const QString& text, const QString& id = QStringLiteral("m1")) {
  ChatMessage message;
  message.id = id;
  message.sender = MessageSender::ixa;
  message.text = text;
  return message;
}

// Expects the text of a JSON array and copies its elements in order: "[1, 2]" gives two rows, "[]"
// an empty list.
inline QList<Json> rows(const char* arrayText) {
  QList<Json> list;
  for (const Json& row : Json::parse(arrayText)) list.append(row);
  return list;
}

}  // namespace PanelTest
