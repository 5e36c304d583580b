/*
 * Looks a key up and gives its value only when it is held as the very type asked for, else the
 * caller's fallback; no conversion is tried.
 */
#include "host/window_call_arguments.h"

namespace WindowCallArguments {

namespace {
template <typename T>
T read(const ChannelValue& arguments, const QString& key, T fallback) {
  const ChannelValue* value = arguments.find(key);
  const T* typed = value ? value->get<T>() : nullptr;
  return typed ? *typed : fallback;
}
}  // namespace

QString text(const ChannelValue& arguments, const QString& key, const QString& fallback) {
  return read<QString>(arguments, key, fallback);
}

int int32(const ChannelValue& arguments, const QString& key, int fallback) {
  // The type is named outright, so only the 32-bit kind matches.
  return read<std::int32_t>(arguments, key, fallback);
}

bool boolean(const ChannelValue& arguments, const QString& key, bool fallback) {
  return read<bool>(arguments, key, fallback);
}

}  // namespace WindowCallArguments
