#pragma once
// What became of a file or link handed to the system's programs at the user's press: the press
// never ends in silence, so a refusal carries the words the place that was pressed shows.
#include <QString>
#include <utility>

struct OpenOutcome {
  bool opened = false;
  // Spanish, for the user; empty when it opened.
  QString message;

  explicit operator bool() const { return opened; }
  static OpenOutcome done() { return {true, {}}; }
  static OpenOutcome refused(QString message) { return {false, std::move(message)}; }
};
