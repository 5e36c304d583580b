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
  // The folder the file really landed in when no Desktop folder could take it; absent otherwise.
  std::optional<QString> fallbackFolder;
  // Spanish, for the user: why a file saved to be opened did not open; empty when it opened or was
  // not to be opened.
  QString notOpened;

  // Where the file is, as a message names it: "tu Escritorio" or "la carpeta " and the real folder.
  QString savedPlace() const {
    return fallbackFolder ? QStringLiteral("la carpeta ") + *fallbackFolder : QStringLiteral("tu Escritorio");
  }

  // The same outcome with another server link; an absent link keeps the current one.
  ExportResult copyWith(std::optional<QString> newRemoteUrl = std::nullopt) const {
    ExportResult copy = *this;
    if (newRemoteUrl) copy.remoteUrl = std::move(newRemoteUrl);
    return copy;
  }
};
