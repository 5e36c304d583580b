#pragma once
#include <QString>

#include <optional>

// What a platform call reports: nothing on success, else the error's text for the caller's log line.
using PlatformError = std::optional<QString>;

// A platform call's value together with its error; the value is its default when the call failed.
template <typename T>
struct PlatformResult {
  T value{};
  PlatformError error;
};
