#pragma once
// Replies built to hurt the reader.
#include <QByteArray>

// An object whose `key` holds arrays nested `levels` deep: enough levels overflow the stack of
// anything that copies, compares or writes the value recursively.
inline QByteArray nestedTooDeep(const QByteArray& prefix, const char* key, int levels = 60000) {
  return "{" + prefix + "\"" + key + "\":" + QByteArray(levels, '[') + QByteArray(levels, ']') + "}";
}
