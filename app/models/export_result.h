#pragma once
// The outcome of every export, save and cloud download; exports never throw, they answer this.
#include <QString>
#include <optional>

struct ExportResult {
  bool success = false;
  // Empty on failure.
  QString filePath;
  // Also given on failure when the name was already chosen.
  QString fileName;
  // Spanish, for the user.
  QString message;
  std::optional<QString> remoteUrl;
};
