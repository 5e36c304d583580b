#pragma once
// Finds a newer published installer, downloads it into a private folder with progress, speed and
// cancel, checks its detached signature, starts it and ends the application so it can be replaced.
// Holds no state of its own between operations and never throws; every outcome of a download
// reaches the caller through its callbacks.
#include "core/running_system.h"
#include "services/update/ixa_update_info.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>

class ProcessStarter;

struct IxaUpdateCallbacks {
  // The file is complete and the installer is about to be verified and started.
  std::function<void()> onDownloaded;
  // The installer proved genuine and is being started.
  std::function<void()> onVerified;
  // The download or the start ended without success; the text is for the user.
  std::function<void(const QString& message)> onError;
  // After each chunk written.
  std::function<void(qint64 received, qint64 total, double fraction, const QString& speed)> onProgress;
  std::function<void(const QString& status)> onStatus;
};

class IxaUpdateService {
 public:
  static constexpr int currentBuild = 68;
  static QString currentVersion() { return QStringLiteral("0.9.4"); }
  // What the progress says while the installer's signature is fetched and checked.
  static QString verifyingText() { return QStringLiteral("Verificando la firma del instalador..."); }
  // What the installer is started with.
  static QStringList installerArguments() {
    return {QStringLiteral("/CLOSEAPPLICATIONS"), QStringLiteral("/RESTARTAPPLICATIONS")};
  }

  static IxaUpdateService& instance();
  // Tests put a service with a fake starter and their own folder in place; nullptr restores the real one.
  static void setInstance(std::shared_ptr<IxaUpdateService> service);

  // `downloadFolder` empty: the private folder under the user's cache. `endApplication` runs once
  // the installer has started; by default it quits through the event loop.
  explicit IxaUpdateService(std::shared_ptr<ProcessStarter> starter, QString downloadFolder = {},
                            std::function<void()> endApplication = {});

  // `ok` is false when no server answer counted; the info is then the built-in one.
  QCoro::Task<IxaUpdateCheckResult> checkForUpdate();
  // Refreshes the profile and the mascot configuration side by side; true once both have finished.
  QCoro::Task<bool> syncBusinessDataNow();
  // 1 when `version` is newer than the running one, -1 when older, 0 when equal.
  static int compareVersions(const QString& version);

  // Completes when the download has ended in any way; after a verified start the application ends
  // about a second later. A cancel stops it at once; the token is read once more after the last chunk.
  QCoro::Task<void> downloadAndInstall(std::shared_ptr<IxaUpdateCancelToken> cancelToken,
                                       IxaUpdateCallbacks callbacks, IxaUpdateInfo info);

  QString downloadFolder() const { return _downloadFolder; }
  // "Ixa-Asistente-Korvalis-v<version>-Setup.exe" on Windows, "…-Linux-Setup.sh" on Linux; the
  // version unable to leave the folder, and cut when too long for a file name.
  static QString installerFileName(const QString& version, RunningSystem::Kind system = RunningSystem::current());
  // "850 KB/s", "2.4 MB/s".
  static QString speedText(qint64 receivedBytes, qint64 elapsedMs);
  // Most bytes a download may grow to: twice the announced size, or without one (0) a fixed
  // ceiling of 1 GB, which also caps the first.
  static qint64 sizeLimit(qint64 announcedBytes);

 private:
  // `cutShort`, when not empty, is what a failed check reports instead: the download may have been cut.
  QCoro::Task<void> _installWindows(QString path, QString installerUrl, IxaUpdateCallbacks callbacks,
                                    QString cutShort = {});
  // Creates the folder when missing and makes sure only the user can enter it.
  bool _preparePrivateFolder(QString* error) const;

  std::shared_ptr<ProcessStarter> _starter;
  QString _downloadFolder;
  std::function<void()> _endApplication;
};
