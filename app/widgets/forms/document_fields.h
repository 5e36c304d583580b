#pragma once
// How the document cards read a text key of a server map: its text form trimmed, the fallback when
// it is absent, null or blank.
#include "core/json.h"

namespace DocumentFields {

inline QString trimmedText(const Json& object, const char* key, const QString& fallback = {}) {
  const Json* value = JsonValues::firstPresent(object, {key});
  const QString text = value ? JsonValues::textForm(*value).trimmed() : QString();
  return text.isEmpty() ? fallback : text;
}

// Anything but the JSON boolean false counts as enabled.
inline bool emailEnabled(const Json& object) {
  const auto value = object.find("email_enabled");
  return !(value != object.end() && *value == false);
}

}  // namespace DocumentFields
