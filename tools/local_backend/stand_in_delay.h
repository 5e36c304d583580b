#pragma once
// How long the stand-in waits before one of its scripted events (a teammate writing, a file from the
// phone): the seconds in the environment variable `name`, 20 when it is unset, never when it is 0.
#include <QtGlobal>
#include <chrono>
#include <optional>

inline std::optional<std::chrono::seconds> scriptedEventDelay(const char* name) {
  bool given = false;
  const int seconds = qEnvironmentVariableIntValue(name, &given);
  if (!given) return std::chrono::seconds(20);
  if (seconds <= 0) return std::nullopt;
  return std::chrono::seconds(seconds);
}
