#pragma once
// What the update dialog shows and the two things it does: the check with the data refresh beside
// it, and the download and start of the installer. The view rebuilds on changed().
#include "services/update/ixa_update_info.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <memory>
#include <optional>

class IxaUpdateDialogState : public QObject {
  Q_OBJECT

 public:
  enum class UiState { checking, ready, downloading, installing, error };

  explicit IxaUpdateDialogState(QObject* parent = nullptr) : QObject(parent) {}
  // Cancels a running download: it stops at once and leaves no file.
  ~IxaUpdateDialogState() override { dispose(); }

  UiState uiState = UiState::checking;
  // The descriptor of the last finished check.
  std::optional<IxaUpdateInfo> info;
  std::optional<QString> errorMessage;
  double progress = 0;
  qint64 receivedBytes = 0;
  qint64 totalBytes = 0;
  QString speedText;
  QString statusText = checkingText();
  // Installing: the installer proved genuine; until then its signature is being checked.
  bool installerVerified = false;
  // The running download's token; this state owns it.
  std::shared_ptr<IxaUpdateCancelToken> cancelToken;

  // Ready with an offer newer than the running version.
  bool offersNewer() const { return uiState == UiState::ready && info && info->isNewer; }
  // Ready and nothing newer: the header says the application is up to date.
  bool upToDate() const { return uiState == UiState::ready && !offersNewer(); }

  QCoro::Task<void> _checkUpdatesAndSync();
  // Runs only when the offer is newer.
  QCoro::Task<void> _startApkDownloadAndInstall();
  void dispose();

  // "0 MB", "684 KB", "20.5 MB".
  static QString _formatBytes(qint64 bytes);
  static QString checkingText() { return QStringLiteral("Verificando versión y sincronizando datos en vivo..."); }
  // Why the check failed: the server not reached, or the status it refused the check with.
  // A refusal speaks of the session only when there is one.
  static QString checkFailedText(std::optional<int> refusedStatus = std::nullopt, bool signedIn = true);

 signals:
  void changed();
};
