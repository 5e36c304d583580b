#pragma once
// The records of the updater: the offer read from an update descriptor, the check's result and
// the token through which the dialog cancels a download.
#include "core/json.h"
#include "core/running_system.h"

#include <QString>
#include <functional>
#include <optional>
#include <utility>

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

  // The version as the dialog and the status line show it: whole when it reads as a version (at
  // most 24 digits, letters, points, hyphens and plus signs), else its start, cut with "…".
  QString shownVersion() const;

  // Reads a descriptor answered under `base` for `system`: its installer is the block named for that
  // system, else the "windows" block, else the "android" one; nullopt when any of them is present
  // and not an object.
  static std::optional<IxaUpdateInfo> fromJson(const Json& descriptor, const QString& base,
                                               RunningSystem::Kind system = RunningSystem::current());
  // What the application offers when no server answer counts: the running version, not newer.
  static IxaUpdateInfo builtIn(const QString& base);
};

struct IxaUpdateCheckResult {
  bool ok = true;
  IxaUpdateInfo info;
  // A failed check the server answered, with the status it refused it with; none when it was not reached.
  std::optional<int> refusedStatus{};
};

// Set once by its owner; the download running under it stops at once, even while the server is
// silent, so it ends with the dialog that owns the token.
class IxaUpdateCancelToken {
 public:
  bool isCancelled() const { return _cancelled; }
  void cancel() {
    _cancelled = true;
    if (_stopDownload) std::exchange(_stopDownload, nullptr)();
  }
  // The running download's way to stop at once; empty while none runs.
  void onCancel(std::function<void()> stopDownload) { _stopDownload = std::move(stopDownload); }

 private:
  bool _cancelled = false;
  std::function<void()> _stopDownload;
};
