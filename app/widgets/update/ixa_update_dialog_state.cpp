/*
 * Drives the update dialog through its states and emits changed() after each step, so the view can
 * redraw from the public fields. A check ends in ready or error; from ready, a newer offer can
 * move on to downloading and installing, which the update service reports through callbacks. Both
 * coroutines may outlive this object, so whatever runs after a suspension goes through a QPointer
 * first. The cancel token links a running download to dispose(), which the destructor calls too.
 */
#include "widgets/update/ixa_update_dialog_state.h"

#include "core/number_text.h"
#include "core/running_system.h"
#include "services/session/profile_service.h"
#include "services/update/ixa_update_service.h"

#include <QPointer>

QString IxaUpdateDialogState::checkFailedText(std::optional<int> refusedStatus, bool signedIn) {
  const QString lead = QStringLiteral("No se pudo comprobar si hay una nueva versión: ");
  // No status means no HTTP answer arrived, so the text blames the connection instead of quoting a
  // code.
  if (!refusedStatus)
    return lead + QStringLiteral("el servidor de Korvalis no respondió. Revisa tu conexión e inténtalo de nuevo.");
  const QString status = QStringLiteral(" (HTTP %1). ").arg(*refusedStatus);
  // Only 401 and 403 count as refusals: a 500 falls through to the general error text, whether or
  // not there is a session.
  const bool refused = *refusedStatus == 401 || *refusedStatus == 403;
  if (refused && !signedIn)
    return lead + QStringLiteral("el servidor de Korvalis no permitió la consulta") + status +
           QStringLiteral("Inténtalo de nuevo más tarde.");
  if (refused)
    return lead + QStringLiteral("el servidor de Korvalis no aceptó tu sesión") + status +
           QStringLiteral("Inicia sesión de nuevo e inténtalo otra vez.");
  return lead + QStringLiteral("el servidor de Korvalis respondió con un error") + status +
         QStringLiteral("Inténtalo de nuevo más tarde.");
}

QCoro::Task<void> IxaUpdateDialogState::_checkUpdatesAndSync() {
  uiState = UiState::checking;
  statusText = checkingText();
  errorMessage.reset();
  emit changed();

  QPointer<IxaUpdateDialogState> self(this);
  IxaUpdateService& service = IxaUpdateService::instance();
  // QCoro tasks start when called, so the check and the refresh run side by side and the wait is
  // about that of the slower one.
  QCoro::Task<IxaUpdateCheckResult> check = service.checkForUpdate();
  QCoro::Task<bool> sync = service.syncBusinessDataNow();
  const IxaUpdateCheckResult result = co_await check;
  // The refresh's result is dropped: it delays the outcome but cannot turn a good check into an
  // error.
  co_await sync;
  if (!self) co_return;
  if (!result.ok) {
    // Not reaching the server says nothing about being up to date.
    uiState = UiState::error;
    errorMessage = checkFailedText(result.refusedStatus, ProfileService::instance().isAuthenticated());
  } else {
    info = result.info;
    uiState = UiState::ready;
  }
  emit changed();
}

QCoro::Task<void> IxaUpdateDialogState::_startApkDownloadAndInstall() {
  if (!info || !info->isNewer) co_return;
  uiState = UiState::downloading;
  progress = 0;
  receivedBytes = 0;
  totalBytes = info->sizeBytes;
  speedText.clear();
  installerVerified = false;
  statusText = QStringLiteral("Iniciando descarga del instalador ") + RunningSystem::installer() + QStringLiteral("...");
  // Each download gets a fresh token, so an earlier cancel cannot stop a new attempt.
  cancelToken = std::make_shared<IxaUpdateCancelToken>();
  emit changed();

  QPointer<IxaUpdateDialogState> self(this);
  IxaUpdateCallbacks callbacks;
  callbacks.onStatus = [self](const QString& text) {
    if (!self) return;
    self->statusText = text;
    emit self->changed();
  };
  callbacks.onProgress = [self](qint64 received, qint64 total, double fraction, const QString& speed) {
    if (!self) return;
    self->receivedBytes = received;
    self->totalBytes = total;
    self->progress = fraction;
    self->speedText = speed;
    emit self->changed();
  };
  // Enters installing with installerVerified still false; onVerified sets it later without
  // changing uiState.
  callbacks.onDownloaded = [self] {
    if (!self) return;
    self->uiState = UiState::installing;
    self->statusText = IxaUpdateService::verifyingText();
    emit self->changed();
  };
  callbacks.onVerified = [self] {
    if (!self) return;
    self->installerVerified = true;
    self->statusText = QStringLiteral("Ejecutando instalador de ") + RunningSystem::installer() + QStringLiteral("...");
    emit self->changed();
  };
  callbacks.onError = [self](const QString& message) {
    if (!self) return;
    self->uiState = UiState::error;
    self->errorMessage = message;
    emit self->changed();
  };
  co_await IxaUpdateService::instance().downloadAndInstall(cancelToken, callbacks, *info);
}

void IxaUpdateDialogState::dispose() {
  if (cancelToken) cancelToken->cancel();
}

QString IxaUpdateDialogState::_formatBytes(qint64 bytes) {
  // Zero or negative sizes read "0 MB". Otherwise 1048576 bytes is the switch to megabytes:
  // 21495808 gives "20.5 MB", while 700416 stays below it and gives "684 KB".
  if (bytes <= 0) return QStringLiteral("0 MB");
  if (bytes >= 1048576) return NumberText::fixed(bytes / 1048576.0, 1) + QStringLiteral(" MB");
  return NumberText::fixed(bytes / 1024.0, 0) + QStringLiteral(" KB");
}
