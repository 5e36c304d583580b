/*
 * Looks for a newer installer, downloads it, checks its signature and hands over to it.
 * checkForUpdate asks the backend first and a static descriptor file second. downloadAndInstall
 * prepares a private folder, streams the file into a FileCommit and passes the finished path to
 * _installWindows, which fetches the signature, verifies, starts the installer and ends the
 * application. The order matters: the file gains its final name only when complete, and the right
 * to execute only after the signature holds. A cancel token shared with the caller stops the
 * download while it runs.
 */
#include "services/update/ixa_update_service.h"

#include "core/app_settings.h"
#include "core/clock.h"
#include "core/debug_log.h"
#include "core/number_text.h"
#include "core/running_system.h"
#include "platform/file_commit.h"
#include "platform/file_name_fit.h"
#include "services/session/backend_request.h"
#include "services/session/profile_service.h"
#include "services/update/installer_signature.h"
#include "services/update/process_starter.h"
#include "services/update/streamed_download.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const QString kClass = QStringLiteral("IxaUpdateService");
// No real installer comes near this; it bounds a download whose size no descriptor announced.
constexpr qint64 kInstallerCeiling = 1024LL * 1024 * 1024;
constexpr qint64 kSignatureLimit = 4096;
constexpr QFile::Permissions kPrivateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

std::shared_ptr<IxaUpdateService>& current() {
  static std::shared_ptr<IxaUpdateService> service;
  return service;
}

QString cacheFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/korvalis-ixa/updates");
}

QList<qint64> versionNumbers(const QString& version) {
  QList<qint64> numbers;
  // Characters other than digits are dropped from each part, so "v0" reads as 0; a part that gives
  // no number counts as 0.
  for (const QString& part : version.split(QLatin1Char('.'))) {
    QString digits;
    for (const QChar c : part) {
      if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    }
    numbers.append(JsonValues::parseInteger(digits).value_or(0));
  }
  return numbers;
}

}  // namespace

// Created on first use. An emptied slot is filled again here, which is how setInstance(nullptr)
// leads back to the real starter. The reference does not keep the service alive across a later
// setInstance.
IxaUpdateService& IxaUpdateService::instance() {
  if (!current()) current() = std::make_shared<IxaUpdateService>(std::make_shared<DetachedProcessStarter>());
  return *current();
}

void IxaUpdateService::setInstance(std::shared_ptr<IxaUpdateService> service) { current() = std::move(service); }

IxaUpdateService::IxaUpdateService(std::shared_ptr<ProcessStarter> starter, QString downloadFolder,
                                   std::function<void()> endApplication)
    : _starter(std::move(starter)),
      _downloadFolder(downloadFolder.isEmpty() ? cacheFolder() : std::move(downloadFolder)),
      // Preferences are written through at every change, so nothing waits; leaving the event loop
      // lets the host end normally with exit code 0.
      _endApplication(endApplication ? std::move(endApplication) : [] { QCoreApplication::exit(0); }) {}

int IxaUpdateService::compareVersions(const QString& version) {
  const QList<qint64> offered = versionNumbers(version);
  const QList<qint64> running = versionNumbers(currentVersion());
  for (qsizetype i = 0; i < std::max(offered.size(), running.size()); ++i) {
    const qint64 a = offered.value(i, 0);
    const qint64 b = running.value(i, 0);
    if (a != b) return a > b ? 1 : -1;
  }
  return 0;
}

QCoro::Task<IxaUpdateCheckResult> IxaUpdateService::checkForUpdate() {
  const QString base = AppSettings::instance().baseUrl();
  // Without a base address neither request is made, and the built-in offer comes back with no
  // refused status.
  if (!base.isEmpty()) {
    const QString time = QString::number(Clock::instance().nowMs());
    const BackendReply check = co_await BackendRequest::get(QStringLiteral("mobileposapi"), QStringLiteral("check_update"))
                                   .query(QStringLiteral("app"), QStringLiteral("ixa"))
                                   .query(QStringLiteral("client_version"), currentVersion())
                                   .query(QStringLiteral("platform"), RunningSystem::updatePlatform())
                                   .query(QStringLiteral("t"), time)
                                   .deadline(8000)
                                   .background()
                                   .decodeByDeclaredCharset()
                                   .logAs(kClass, QStringLiteral("check_update"))
                                   .send();
    const QString app = JsonValues::text(check.data, {"app"}).toLower();
    // A descriptor that names no application is accepted; one that names another is passed over,
    // and the static file is tried instead.
    if (check.statusOk() && (app.isEmpty() || app == QLatin1String("ixa"))) {
      if (auto info = IxaUpdateInfo::fromJson(check.data, base)) co_return IxaUpdateCheckResult{true, *info};
    }
    const BackendReply file = co_await BackendRequest::getFile(QStringLiteral("/storage/updates/version_ixa.json"))
                                  .query(QStringLiteral("t"), time)
                                  .deadline(6000)
                                  .background()
                                  .decodeByDeclaredCharset()
                                  .logAs(kClass, QStringLiteral("version_ixa.json"))
                                  .send();
    if (file.okObject()) {
      if (auto info = IxaUpdateInfo::fromJson(file.data, base)) co_return IxaUpdateCheckResult{true, *info};
    }
    // The refusal is reported only after the file has failed to give a descriptor too. An accepted
    // answer with an unusable body falls through to the result without a status.
    if (check.answered && !check.statusOk()) co_return IxaUpdateCheckResult{false, IxaUpdateInfo::builtIn(base), check.httpStatus};
  }
  co_return IxaUpdateCheckResult{false, IxaUpdateInfo::builtIn(base)};
}

// QCoro tasks run from the call, not from the await. Both results are dropped, so true says that
// the two have ended, not what they returned.
QCoro::Task<bool> IxaUpdateService::syncBusinessDataNow() {
  // Both start before either is awaited, so they run side by side.
  QCoro::Task<bool> profile = ProfileService::instance().refreshProfileFromServer();
  QCoro::Task<bool> mascot = ProfileService::instance().fetchMascotConfigFromServer();
  co_await profile;
  co_await mascot;
  co_return true;
}

QString IxaUpdateService::installerFileName(const QString& version, RunningSystem::Kind system) {
  QString safe = version;
  for (QChar& c : safe) {
    // Control characters and those Windows forbids in names become "_"; since both slashes are
    // among them, "1/2" gives "1_2" and the version cannot name another folder.
    if (c.unicode() < 0x20 || QStringLiteral("<>:\"/\\|?*").contains(c)) c = QLatin1Char('_');
  }
  return FileNameFit::fitted(QStringLiteral("Ixa-Asistente-Korvalis-v") + safe, RunningSystem::installerFileEnding(system));
}

// The average over the whole elapsed time, not the momentary speed: 5242880 bytes in 2000 ms are
// 2560 KB/s, shown as 2.5 MB/s. Zero elapsed time gives 0 instead of a division by zero.
QString IxaUpdateService::speedText(qint64 receivedBytes, qint64 elapsedMs) {
  const double seconds = elapsedMs / 1000.0;
  const double kbps = seconds > 0 ? receivedBytes / 1024.0 / seconds : 0.0;
  if (kbps > 1024) return NumberText::fixed(kbps / 1024, 1) + QStringLiteral(" MB/s");
  return NumberText::fixed(kbps, 0) + QStringLiteral(" KB/s");
}

qint64 IxaUpdateService::sizeLimit(qint64 announcedBytes) {
  // Capped before doubling, so a huge announced size cannot overflow: 21500000 allows 43000000
  // bytes, while anything above 512 MiB allows 1 GiB.
  return announcedBytes > 0 ? std::min(announcedBytes, kInstallerCeiling / 2) * 2 : kInstallerCeiling;
}

bool IxaUpdateService::_preparePrivateFolder(QString* error) const {
  // Named by its whole path: the user has to find the folder to set it right.
  const QString named = QStringLiteral("la carpeta de descargas «") + QDir::toNativeSeparators(_downloadFolder) + QStringLiteral("»");
  const QFileInfo folder(_downloadFolder);
  // A link is tested for on its own because exists() follows it and is false for one that leads
  // nowhere. This must come before setPermissions, which would change the link's target.
  if (folder.isSymLink() || (folder.exists() && !folder.isDir())) {
    *error = named + QStringLiteral(" no es una carpeta propia");
    return false;
  }
  if (!QDir().mkpath(_downloadFolder) || !QFile::setPermissions(_downloadFolder, kPrivateFolder)) {
    *error = QStringLiteral("no se pudo preparar ") + named;
    return false;
  }
  // Read afresh, since `folder` describes the path before the directory was made and its rights
  // set. The checks below judge what is really on disk: a file system may report success and not
  // keep the rights.
  const QFileInfo made(_downloadFolder);
#ifdef Q_OS_UNIX
  if (made.ownerId() != ::getuid()) {
    *error = named + QStringLiteral(" pertenece a otro usuario");
    return false;
  }
#endif
  if ((made.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                             QFile::WriteOther | QFile::ExeOther)) != 0) {
    *error = named + QStringLiteral(" no es privada");
    return false;
  }
  return true;
}

// The parameters are taken by value because the coroutine goes on after the call has returned at
// its first suspension; the lambdas below refer to its own copies.
QCoro::Task<void> IxaUpdateService::downloadAndInstall(std::shared_ptr<IxaUpdateCancelToken> cancelToken,
                                                       IxaUpdateCallbacks callbacks, IxaUpdateInfo info) {
  const auto status = [&](const QString& text) {
    if (callbacks.onStatus) callbacks.onStatus(text);
  };
  const auto failWith = [&](const QString& message, const QString& why) {
    DebugLog::write(kClass, QStringLiteral("downloadAndInstall failed"), why);
    if (callbacks.onError) callbacks.onError(message);
  };
  const auto downloadFailed = [&](const QString& why) {
    failWith(QStringLiteral("Error al descargar la actualización: ") + why, why);
  };

  if (info.downloadUrl.isEmpty()) {
    failWith(QStringLiteral("No se encontró la URL de descarga del instalador."), QStringLiteral("no installer URL"));
    co_return;
  }
  status(QStringLiteral("Conectando con el servidor de Korvalis..."));

  QString folderError;
  if (!_preparePrivateFolder(&folderError)) {
    downloadFailed(folderError);
    co_return;
  }
  const QString path = _downloadFolder + QLatin1Char('/') + installerFileName(info.version);
  // An installer left from an earlier run goes first, so a failed download does not leave an old
  // file under this name.
  QFile::remove(path);
  // Written beside its final name and put in place only once complete, so no partial installer is left.
  FileCommit file(path);
  if (!file.open()) {
    downloadFailed(QStringLiteral("no se pudo crear el archivo: ") + file.reason());
    co_return;
  }

  StreamedDownload download{QUrl(info.downloadUrl)};
  // An unannounced size is passed as 0, not as the default in `sizeBytes`, which would cap the
  // download at twice a mere guess.
  download.limitBytes = sizeLimit(info.sizeAnnounced ? info.sizeBytes : 0);
  qint64 total = info.sizeBytes;
  qint64 received = 0;
  QElapsedTimer stopwatch;
  // Runs once, before any chunk. The clock starts here, so the time spent connecting does not
  // lower the speed, and an answer without a Content-Length (-1) leaves `sizeBytes` as the total.
  download.onHead = [&](qint64 contentLength) {
    if (contentLength >= 0) total = contentLength;
    status(QStringLiteral("Descargando Ixa v") + info.shownVersion() + QStringLiteral("..."));
    stopwatch.start();
    return true;
  };
  download.onChunk = [&](const QByteArray& chunk) {
    if (cancelToken && cancelToken->isCancelled()) return false;
    // A short write stops the download; it ends as a file failure below.
    if (!file.write(chunk)) return false;
    received += chunk.size();
    const double fraction = total > 0 ? std::clamp(double(received) / double(total), 0.0, 1.0) : 0.0;
    if (callbacks.onProgress) callbacks.onProgress(received, total, fraction, speedText(received, stopwatch.elapsed()));
    return true;
  };
  // The handler points at the local `download`, so it has to be cleared as soon as run has
  // returned; a later cancel would otherwise call into a dead object.
  if (cancelToken) cancelToken->onCancel([&download] { download.stop(); });
  const StreamedDownloadResult result = co_await download.run();
  if (cancelToken) cancelToken->onCancel(nullptr);

  // cancel() sets the flag before it stops the transfer, so an abort it caused is seen here as a
  // cancel and not as a lost connection. A cancel that comes after the last chunk also discards a
  // complete file.
  const bool cancelled = cancelToken && cancelToken->isCancelled();
  if (result.outcome != StreamedDownloadResult::Outcome::Complete || cancelled) file.cancel();
  if (cancelled) {
    failWith(QStringLiteral("Descarga cancelada por el usuario."), QStringLiteral("cancelled"));
    co_return;
  }
  switch (result.outcome) {
    case StreamedDownloadResult::Outcome::HttpStatus: {
      // A refusal is no missing file: the installer may well be published.
      const bool refused = result.httpStatus == 401 || result.httpStatus == 403;
      failWith((refused ? QStringLiteral("El servidor de Korvalis no permitió descargar el instalador de ")
                        : QStringLiteral("El archivo de actualización aún no está publicado en ")) +
                   info.downloadUrl + QStringLiteral(" (HTTP ") + QString::number(result.httpStatus) + QStringLiteral(")."),
               QStringLiteral("HTTP %1").arg(result.httpStatus));
      co_return;
    }
    case StreamedDownloadResult::Outcome::RedirectRefused:
      failWith(QStringLiteral("La dirección de descarga ") + info.downloadUrl +
                   QStringLiteral(" se movió a otro servidor y, por seguridad, no se siguió."),
               QStringLiteral("redirect to another origin (HTTP %1)").arg(result.httpStatus));
      co_return;
    case StreamedDownloadResult::Outcome::TooLarge: {
      const QString size = result.contentLength >= 0 ? QStringLiteral(" (%1 bytes)").arg(result.contentLength) : QString();
      downloadFailed(info.sizeAnnounced ? QStringLiteral("el archivo%1 es más grande de lo anunciado").arg(size)
                                        : QStringLiteral("el archivo%1 supera el límite de 1 GB de un instalador").arg(size));
      co_return;
    }
    case StreamedDownloadResult::Outcome::Failed:
      downloadFailed(result.failure);
      co_return;
    // Cancels were dealt with above and onHead never stops the download, so only a failed write
    // leads here.
    case StreamedDownloadResult::Outcome::Stopped:
      downloadFailed(QStringLiteral("no se pudo escribir el archivo: ") + file.reason());
      co_return;
    case StreamedDownloadResult::Outcome::Complete:
      break;
  }
  if (!file.commit()) {
    downloadFailed(QStringLiteral("no se pudo guardar el archivo: ") + file.reason());
    co_return;
  }
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

  status(QStringLiteral("Abriendo instalador de ") + RunningSystem::name() + QStringLiteral("..."));
  if (callbacks.onDownloaded) callbacks.onDownloaded();
  // Without a Content-Length a dropped connection looks like the end of the body: a file short of
  // the announced size that then fails its check was cut on the way, not forged.
  const QString cutShort = result.contentLength < 0 && info.sizeAnnounced && received < info.sizeBytes
                               ? QStringLiteral("la descarga quedó incompleta (%1 de %2 bytes)").arg(received).arg(info.sizeBytes)
                               : QString();
  // Example for `cutShort`: no Content-Length, 21500000 bytes announced and 9000000 received. The
  // text is only used if the signature check fails, so a wrongly announced size does not block a
  // genuine installer.
  co_await _installWindows(path, info.downloadUrl, callbacks, cutShort);
}

// Runs on every system despite its name. Each way out before the installer starts goes through
// refuse or refuseSaying, so the file is removed and onError hears of it; only a started installer
// stays on disk.
QCoro::Task<void> IxaUpdateService::_installWindows(QString path, QString installerUrl, IxaUpdateCallbacks callbacks,
                                                   QString cutShort) {
  // Fetching and checking the signature may take a while: the user is told that, not that it starts.
  if (callbacks.onStatus) callbacks.onStatus(verifyingText());
  // Fails closed: whatever is not proven genuine is removed and never started.
  const auto refuseSaying = [&](const QString& message, const QString& why) {
    QFile::remove(path);
    DebugLog::write(kClass, QStringLiteral("installer refused"), why);
    if (callbacks.onError) callbacks.onError(message);
  };
  const auto refuse = [&](const QString& why) {
    refuseSaying(QStringLiteral("No se pudo ejecutar el instalador de ") + RunningSystem::name() + QStringLiteral(": ") + why, why);
  };

  const QByteArray publicKey = AppSettings::instance().updatePublicKey();
  if (publicKey.isEmpty()) {
    refuse(InstallerSignature::reason(InstallerSignature::Verdict::NoKey));
    co_return;
  }
  // The signature lies beside the installer, on the same origin by construction.
  QUrl signatureUrl(installerUrl);
  // Only the path is extended, so a query stays in place: "x.exe?k=1" becomes "x.exe.sig?k=1".
  signatureUrl.setPath(signatureUrl.path() + QStringLiteral(".sig"));
  StreamedDownload fetch(signatureUrl);
  // Ample for 64 raw bytes or their 88 characters of base64; a longer answer ends as TooLarge and
  // is refused below as a bad signature.
  fetch.limitBytes = kSignatureLimit;
  fetch.stallMs = 8000;
  QByteArray signature;
  fetch.onChunk = [&signature](const QByteArray& chunk) {
    signature += chunk;
    return true;
  };
  const StreamedDownloadResult fetched = co_await fetch.run();
  // A signature that never came whole (a cut connection, a silent server) is a network problem,
  // not a forgery; the installer is still never started.
  // So is an error or a refusal of the server's (a gateway's time-out, say): only a file not found
  // says the signature is missing.
  const bool missing = fetched.httpStatus == 404 || fetched.httpStatus == 410;
  const bool notServed = fetched.outcome == StreamedDownloadResult::Outcome::HttpStatus && !missing;
  if (fetched.outcome == StreamedDownloadResult::Outcome::Failed || notServed) {
    const QString answer = fetched.httpStatus == 401 || fetched.httpStatus == 403
                               ? QStringLiteral("el servidor no permitió descargarla")
                               : QStringLiteral("el servidor respondió con un error");
    const QString why = QStringLiteral("no se pudo descargar la firma del instalador: ") +
                        (notServed ? answer + QStringLiteral(" (HTTP %1)").arg(fetched.httpStatus) : fetched.failure);
    refuseSaying(QStringLiteral("Error al descargar la actualización: ") + why, why);
    co_return;
  }
  // What is left here is a 404 or 410, a redirect elsewhere or an answer over the limit; Stopped
  // cannot occur, as onChunk always goes on.
  if (fetched.outcome != StreamedDownloadResult::Outcome::Complete) {
    refuse(InstallerSignature::reason(InstallerSignature::Verdict::BadSignature));
    co_return;
  }
  const InstallerSignature::Verdict verdict = InstallerSignature::verifyFile(path, signature, publicKey);
  // Asked before the plain refusal, so a file cut short is reported as an incomplete download
  // instead of a bad signature; it is removed all the same.
  if (verdict != InstallerSignature::Verdict::Valid && !cutShort.isEmpty()) {
    refuseSaying(QStringLiteral("Error al descargar la actualización: ") + cutShort, cutShort);
    co_return;
  }
  if (verdict != InstallerSignature::Verdict::Valid) {
    refuse(InstallerSignature::reason(verdict));
    co_return;
  }

  if (callbacks.onVerified) callbacks.onVerified();
  if (callbacks.onStatus) callbacks.onStatus(QStringLiteral("Iniciando instalador de ") + RunningSystem::installer() + QStringLiteral("..."));
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QString startError;
  if (!_starter->startDetached(path, installerArguments(), &startError)) {
    refuse(startError);
    co_return;
  }
  if (callbacks.onStatus) callbacks.onStatus(QStringLiteral("Cerrando Ixa para completar la instalación..."));
  // The installer is already running; the wait suspends only this coroutine, so the event loop
  // goes on and the last status can still be painted.
  co_await QCoro::sleepFor(std::chrono::milliseconds(AppSettings::instance().deadlineMs(1000)));
  _endApplication();
}
