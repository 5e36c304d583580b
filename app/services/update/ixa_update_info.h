#pragma once
// The records of the updater: the offer read from an update descriptor, the check's result and
// the token through which the dialog cancels a download.
#include "core/json.h"

#include <QString>
#include <optional>

struct IxaUpdateInfo {
  QString version;
  // Shown as the descriptor gives it, never parsed.
  QString releaseDate;
  QString changelog;
  QString downloadUrl;
  qint64 sizeBytes = 0;
  // The descriptor gave "size_bytes"; without it `sizeBytes` is only the default shown, and the
  // download takes the size the server sends.
  bool sizeAnnounced = false;
  bool isNewer = false;

  // Reads a descriptor answered under `base`; nullopt when "windows" or "android" is present and
  // not an object.
  static std::optional<IxaUpdateInfo> fromJson(const Json& descriptor, const QString& base);
  // What the application offers when no server answer counts: the running version, not newer.
  static IxaUpdateInfo builtIn(const QString& base);
};

struct IxaUpdateCheckResult {
  bool ok = true;
  IxaUpdateInfo info;
  // A failed check the server answered, with the status it refused it with; none when it was not reached.
  std::optional<int> refusedStatus{};
};

// Set once by its owner, read by the download at every chunk and once more at the end of the body.
class IxaUpdateCancelToken {
 public:
  bool isCancelled() const { return _cancelled; }
  void cancel() { _cancelled = true; }

 private:
  bool _cancelled = false;
};
