#pragma once
// Keyword tests shared by every service that matches texts against word lists.
#include <QString>
#include <QStringList>
#include <initializer_list>

namespace TextMatch {

// True when `text` holds any of `keys` (UTF-8) as a plain substring.
inline bool containsAny(const QString& text, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    if (text.contains(QString::fromUtf8(key))) return true;
  }
  return false;
}

inline bool containsAny(const QString& text, const QStringList& keys) {
  for (const QString& key : keys) {
    if (text.contains(key)) return true;
  }
  return false;
}

}  // namespace TextMatch
