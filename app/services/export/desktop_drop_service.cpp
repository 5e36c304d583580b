/*
 * Moves report files between the Windows Desktop and the user's cloud store, and keeps the
 * in-memory list that screens show. Exports, listings, polls and downloads run as coroutines on
 * shared state, and listed files pass through _upsertCloudItem, except that a full listing
 * replaces the list. SessionEpoch ties that state to one sign-in: code that resumes after a wait
 * compares the epoch it noted before and leaves the list alone when it has moved. The coroutines
 * take their arguments by value, because a caller's temporaries may be gone after the first
 * suspension.
 */
#include "services/export/desktop_drop_service.h"

#include "core/app_settings.h"
#include "core/clock.h"
#include "core/debug_log.h"
#include "services/export/bounded_download.h"
#include "services/export/received_file.h"
#include "services/export/report_export_service.h"
#include "services/session/acting_order_gate.h"
#include "services/session/backend_request.h"
#include "services/session/profile_service.h"
#include "services/session/session_epoch.h"

#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

const QString kClassName = QStringLiteral("DesktopDropService");
const QString kEndpoint = QStringLiteral("businessapi");
constexpr int kPushDeadlineMs = 15000;
constexpr int kListDeadlineMs = 10000;
constexpr int kPollDeadlineMs = 8000;
constexpr int kDownloadDeadlineMs = 15000;
// 16 * 1024 * 1024 is 16,777,216 bytes. The multiplication fits in an int, so it is exact before
// it widens to qint64.
constexpr qint64 kMaxDownloadBytes = 16 * 1024 * 1024;
// Sent as the limit of a listing and also applied to the answer, so the list taken from one reply
// has at most 35 entries.
constexpr int kListLimit = 35;
const QString kRefusedMessage = QStringLiteral("Este archivo no es un PDF, Excel ni PNG; no se puede descargar.");

// Returned by reference so that setInstance can replace the pointer itself. Being a function-local
// static, it is built on first use and does not depend on the order in which other globals are
// initialised.
std::shared_ptr<DesktopDropService>& installedService() {
  static std::shared_ptr<DesktopDropService> service;
  return service;
}

// The signed-in user's request: token in the header and the body, then the establishment's id.
std::optional<BackendRequest> cloudRequest(const QString& operation, int deadlineMs) {
  ProfileService& profiles = ProfileService::instance();
  // An empty result means no request may be made. Callers test it before they raise a busy flag;
  // raised earlier, the flag would stay up with no reply to lower it.
  if (!profiles.mayReachServer(ProfileService::ServerUse::CloudFiles)) return std::nullopt;
  const UserProfile& profile = profiles.profile();
  const QString token = profile.token.value_or(QString());
  BackendRequest request = BackendRequest::post(kEndpoint, operation, BackendRequest::NameIn::Body);
  request.bearer(token)
      .field("token", JsonValues::fromQString(token))
      .field("establishment_id", profile.company.idForEstablishment(profile.currentEstablishment))
      .deadline(deadlineMs);
  return request;
}

// The file name and message are all a failed result carries; the other fields keep their defaults,
// so no path or link is set.
ExportResult failure(const QString& fileName, const QString& message) {
  ExportResult result;
  result.fileName = fileName;
  result.message = message;
  return result;
}

}  // namespace

// An installed service wins over the real one, which is created on the first call that finds none
// installed and is then kept until the process ends. Callers should ask again rather than store
// the reference, since a later setInstance does not change what they hold.
DesktopDropService& DesktopDropService::instance() {
  if (installedService()) return *installedService();
  static DesktopDropService* service = new DesktopDropService();
  return *service;
}

// The callback is registered with this object as its context, and clears everything that belongs
// to the session each time the epoch advances.
DesktopDropService::DesktopDropService() {
  SessionEpoch::onAdvance(this, [this] { dropSessionState(); });
}

void DesktopDropService::setInstance(std::shared_ptr<DesktopDropService> service) { installedService() = std::move(service); }

// The timer goes first, so no tick can start a poll on the state being cleared. The interval
// returns to the header's default of 4000 ms, as a test may have shortened it.
void DesktopDropService::resetForTests() {
  stopWindowsPolling();
  _pollIntervalMs = 4000;
  dropSessionState();
}

void DesktopDropService::dropSessionState() {
  // A listing or poll still out belongs to the session that ended; its answer is dropped on arrival.
  _isPolling = false;
  // Cleared here because the listing in flight returns early once it sees the new epoch and so
  // does not lower the flag itself. Left up, it would block the next session's listing.
  _isLoadingHistory = false;
  _seenCloudIds.clear();
  _seenUnnumbered.clear();
  _loggedProblems.clear();
  _files.clear();
  _unreadCount = 0;
  emit changed();
}

// Builds the bytes, saves them on the Desktop, then pushes them or, where the cloud may not be
// used, only lists them locally. The Desktop result decides the answer: a failed push changes
// nothing in it except that no remote link is added.
QCoro::Task<ExportResult> DesktopDropService::sendCardToDesktop(QString establishmentName, InsightCardModel card,
                                                                QString companyName, QString fileFormat) {
  ReportExportService& exporter = ReportExportService::instance();
  // Only "pdf", in any case, gives a PDF; any other text, including an empty one, gives an Excel
  // file.
  const bool isPdf = fileFormat.toLower() == QLatin1String("pdf");
  const QString fileName = isPdf ? exporter.buildPdfFileName(card) : exporter.buildExcelFileName(card);
  QByteArray bytes;
  if (!isPdf) {
    bytes = co_await exporter.buildExcelBytes(establishmentName, card, companyName);
  } else if (ReportExportService::hasSaleDocument(card)) {
    const SaleDocumentPdf::Output pdf =
        co_await exporter.resolveVoucherPdfBytes(establishmentName, card, companyName, QStringLiteral("a4"));
    // Stops before anything is written to the Desktop, so a sale document that could not be
    // produced leaves no file behind.
    if (!pdf.error.isEmpty()) co_return failure(QString(), QStringLiteral("No se pudo sincronizar el archivo: ") + pdf.error);
    bytes = pdf.bytes;
  } else {
    bytes = co_await exporter.buildPdfBytes(establishmentName, card, companyName, card.subtitle);
  }

  // Noted before the save because the user can sign out while it runs.
  const quint64 session = SessionEpoch::current();
  const ExportResult desktop = co_await exporter.saveBytesToWindowsDesktop(bytes, fileName, SameName::replace);
  // The file is on the Desktop; a list of the session that ended is not the place for it.
  if (SessionEpoch::current() != session) co_return desktop;
  if (!ProfileService::instance().mayReachServer(ProfileService::ServerUse::CloudFiles)) {
    // This branch must come before the push below, which moves the bytes away; their size is read
    // here while they are still held.
    addLocalItem(fileName, isPdf, card, bytes.size(), establishmentName, desktop.filePath);
    co_return desktop;
  }
  const std::optional<QString> remoteUrl = co_await push(fileName, isPdf, card, std::move(bytes), desktop.filePath);
  co_return remoteUrl ? desktop.copyWith(*remoteUrl) : desktop;
}

// Sends the saved file to the store in two stages: the light fields here, the encoded content on a
// worker. Returns none when no request may be made or the reply is not an accepted object.
QCoro::Task<std::optional<QString>> DesktopDropService::push(QString fileName, bool isPdf, InsightCardModel card,
                                                             QByteArray bytes, QString localPath) {
  std::optional<BackendRequest> request = cloudRequest(QStringLiteral("desktop_drop_push"), kPushDeadlineMs);
  if (!request) co_return std::nullopt;
  request->field("file_name", JsonValues::fromQString(fileName))
      .field("file_type", isPdf ? "pdf" : "xlsx")
      .field("report_title", JsonValues::fromQString(card.title))
      .field("summary_text", JsonValues::fromQString(card.subtitle.value_or(QString())))
      .logAs(kClassName, QStringLiteral("Error enviando a nube"));
  // A report of tens of megabytes takes seconds to encode and write into the body: a worker does
  // it, and frees the copies it made, while the window goes on.
  QFuture<BackendRequest> writing = QtConcurrent::run([request = std::move(*request), bytes = std::move(bytes)]() mutable {
    // Base64 makes four characters of every three bytes, so 12 MB of report becomes 16 MB of text.
    // Request and bytes were moved into the worker, so nothing is shared with the calling thread
    // while it writes.
    request.field("file_base64", std::string(bytes.toBase64().constData()))
        .field("source_device", "windows")
        .field("already_saved_on_windows", 1)
        .field("skip_credit_charge", 1)
        .writeBody();
    return request;
  });
  BackendRequest written = co_await writing;
  const quint64 session = SessionEpoch::current();
  // A copy pushed twice is two files in the cloud: it goes once, and a lost answer leaves the
  // Desktop copy alone.
  ActingOrderGate& gate = ActingOrderGate::instance();
  const BackendReply reply = co_await gate.send(gate.press(), std::move(written));
  // Returning here leaves the list and the seen ids as they were, so a push that did not count is
  // not shown as a cloud file.
  if (!reply.okObject()) co_return std::nullopt;
  // Stored for the user who pushed it; listed for nobody who came after.
  if (SessionEpoch::current() != session) co_return JsonValues::text(reply.data, {"file_url"});
  const qint64 id = reply.data.contains("id") ? IxaCloudFileItem::idOf(reply.data["id"]) : 0;
  // Marks the file as seen so that a poll which offers this id does not save it on the Desktop a
  // second time. Ids of 0 are left out because they identify nothing.
  if (id > 0) _seenCloudIds.insert(id);
  _upsertCloudItem(IxaCloudFileItem::fromJson(reply.data, localPath, false));
  co_return JsonValues::text(reply.data, {"file_url"});
}

void DesktopDropService::addLocalItem(const QString& fileName, bool isPdf, const InsightCardModel& card, qint64 size,
                                      const QString& establishmentName, const QString& localPath) {
  IxaCloudFileItem item;
  const QDateTime now = Clock::instance().nowLocal();
  // The clock's milliseconds serve as an id, since the store has given none. It has to be above 0,
  // because _upsertCloudItem only matches entries with a positive id.
  item.id = Clock::instance().nowMs();
  item.fileName = fileName;
  item.fileType = isPdf ? QStringLiteral("pdf") : QStringLiteral("xlsx");
  item.reportTitle = card.title;
  item.summaryText = card.subtitle.value_or(QString());
  item.fileUrl = AppSettings::instance().baseUrl() + QStringLiteral("/storage/ixa_files/") + fileName;
  item.fileSize = size;
  item.establishmentName = establishmentName;
  item.createdAt = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  item.localFilePath = localPath;
  _upsertCloudItem(item);
}

QCoro::Task<void> DesktopDropService::fetchCloudFilesHistory() {
  // Listings do not overlap; a second call while one is out returns at once and the first one's
  // answer serves both.
  if (_isLoadingHistory) co_return;
  std::optional<BackendRequest> request = cloudRequest(QStringLiteral("cloud_files_list"), kListDeadlineMs);
  if (!request) co_return;
  _isLoadingHistory = true;
  emit changed();
  request->field("limit", kListLimit).logAs(kClassName, QStringLiteral("Error consultando historial Cloud"));
  const quint64 session = SessionEpoch::current();
  const BackendReply reply = co_await request->send();
  if (SessionEpoch::current() != session) co_return;
  const Json* items = reply.statusOk() ? JsonValues::firstPresent(reply.data, {"items"}) : nullptr;
  // A good reply without items counts as an empty store and clears the list. One whose items is
  // not an array is logged and the old list stays, as it also does after a failed request.
  const bool readable = reply.statusOk() && (!items || items->is_array());
  if (reply.statusOk() && !readable) {
    DebugLog::write(kClassName, QStringLiteral("Error consultando historial Cloud"), QStringLiteral("items no es una lista"));
  }
  if (readable) {
    // The store's elements are read with an empty local path, so what only this computer knows,
    // the Desktop path and the refusal, is carried over by id. Without it a refresh would forget
    // which files are already saved. Entries with id 0 cannot be matched and are not carried.
    QHash<qint64, IxaCloudFileItem> known;
    for (const IxaCloudFileItem& item : std::as_const(_files)) {
      if (item.id >= 1) known.insert(item.id, item);
    }
    QList<IxaCloudFileItem> listed;
    if (items) {
      for (const Json& element : *items) {
        // What was asked for is kept; a longer listing is cut there.
        if (listed.size() == kListLimit) break;
        if (!element.is_object()) continue;
        IxaCloudFileItem item = IxaCloudFileItem::fromJson(element, {}, false);
        if (const auto it = known.constFind(item.id); it != known.cend()) {
          item.localFilePath = it->localFilePath;
          item.isRefused = it->isRefused;
        }
        listed.append(item);
      }
    }
    _files = listed;
  }
  _isLoadingHistory = false;
  emit changed();
}

// The listing starts without being awaited and runs beside the timer. Any earlier timer is removed
// first, so calling this twice leaves one timer, with the latest callback.
void DesktopDropService::startWindowsPolling(FileReceived onFileReceived) {
  fetchCloudFilesHistory();
  stopWindowsPolling();
  _pollTimer = new QTimer(this);
  connect(_pollTimer, &QTimer::timeout, this, [this, onFileReceived] { _pollPendingDesktopFiles(onFileReceived); });
  _pollTimer->start(_pollIntervalMs);
}

// Deleting the timer also drops its connection, and deleting a null pointer does nothing, so this
// may be called at any time. A poll already in flight is not cancelled.
void DesktopDropService::stopWindowsPolling() {
  delete _pollTimer;
  _pollTimer = nullptr;
}

QCoro::Task<void> DesktopDropService::_pollPendingDesktopFiles(FileReceived onFileReceived) {
  // A poll may outlast the interval: its deadline alone is 8000 ms against ticks of 4000 ms. Ticks
  // that land meanwhile are skipped.
  if (_isPolling) co_return;
  std::optional<BackendRequest> request = cloudRequest(QStringLiteral("desktop_drop_poll"), kPollDeadlineMs);
  if (!request) co_return;
  request->background();
  _isPolling = true;
  const quint64 session = SessionEpoch::current();
  const BackendReply reply = co_await request->send();
  const Json* files = reply.statusOk() ? JsonValues::firstPresent(reply.data, {"files"}) : nullptr;
  if (files && files->is_array()) {
    // A copy: the reply is gone by the time a later element's save finishes.
    const Json elements = *files;
    for (const Json& element : elements) {
      // Files sent to a user who has signed out are not taken in for the next one.
      if (SessionEpoch::current() != session) co_return;
      // Files are taken one after another, so an element sees the ids marked by those before it
      // and a duplicate within one reply is saved once.
      co_await takeReceivedFile(element, onFileReceived);
    }
  }
  // The flag is left alone when the session has changed: dropSessionState already lowered it, and
  // it may by now belong to a poll of the new session.
  if (SessionEpoch::current() != session) co_return;
  _isPolling = false;
}

// Takes one element through decoding, recognition, saving and listing. It is marked as seen only
// when refused or saved; unreadable content or a failed save leaves it unmarked, so a later poll
// tries again.
QCoro::Task<void> DesktopDropService::takeReceivedFile(Json element, FileReceived onFileReceived) {
  if (!element.is_object()) co_return;
  const qint64 id = element.contains("id") ? IxaCloudFileItem::idOf(element["id"]) : 0;
  const QString fileName = JsonValues::text(element, {"file_name"}, QStringLiteral("Korvalis_Reporte.xlsx"));
  const QString reportTitle = JsonValues::text(element, {"report_title"}, QStringLiteral("Reporte Ejecutivo"));
  // A file without an id is known by what the store says about it, so it is taken once too.
  const QString idText = id > 0 ? QString::number(id)
                                : JsonValues::text(element, {"file_name"}) + u'|' + JsonValues::text(element, {"file_size"}) +
                                      u'|' + JsonValues::text(element, {"created_at"});
  if (id > 0 ? _seenCloudIds.contains(id) : _seenUnnumbered.contains(idText)) co_return;
  const auto markSeen = [this, id, idText] {
    if (id > 0) {
      _seenCloudIds.insert(id);
    } else {
      _seenUnnumbered.insert(idText);
    }
  };

  const QByteArray encoded = JsonValues::text(element, {"file_base64"}).toLatin1();
  // Without the abort option Qt skips characters outside the alphabet and returns altered bytes as
  // if they were good. Empty text decodes without an error, so it needs its own test below.
  const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
  if (encoded.isEmpty() || !decoded) {
    // The file is not marked as seen and comes back with later polls, which is why it goes through
    // logOnce. The key joins the problem to the file, as in "content:7" for id 7.
    logOnce(QStringLiteral("content:") + idText, QStringLiteral("Archivo de la nube ilegible"), QStringLiteral("id ") + idText);
    co_return;
  }
  // The kind is read from the bytes, not from the name or type the store gives; the local name is
  // then made from the sent name and this kind.
  const ReceivedFile::Kind kind = ReceivedFile::kindOf(*decoded);
  if (kind == ReceivedFile::Kind::none) {
    // The same bytes would be refused again: the file stays listed, never saved.
    markSeen();
    refuse(IxaCloudFileItem::fromJson(element, {}, false));
    co_return;
  }

  const quint64 session = SessionEpoch::current();
  const ExportResult saved =
      co_await ReportExportService::instance().saveBytesToWindowsDesktop(*decoded, ReceivedFile::localName(fileName, kind));
  // Nothing is marked before this point, so a save that failed can be repeated. After a change of
  // session the file stays on the Desktop but enters neither the list nor the seen ids.
  if (!saved.success || SessionEpoch::current() != session) co_return;
  markSeen();
  const IxaCloudFileItem item = IxaCloudFileItem::fromJson(element, saved.filePath, true);
  _upsertCloudItem(item, true);
  if (onFileReceived) onFileReceived(saved.copyWith(item.fileUrl), reportTitle);
}

// Replaces the entry with the same positive id or puts the item first. Items with id 0 match
// nothing and are always added. The unread count grows only for a new entry.
void DesktopDropService::_upsertCloudItem(const IxaCloudFileItem& item, bool incrementUnread) {
  const auto found = std::find_if(_files.begin(), _files.end(),
                                  [&item](const IxaCloudFileItem& entry) { return entry.id > 0 && entry.id == item.id; });
  if (found == _files.end()) {
    _files.prepend(item);
    if (incrementUnread) ++_unreadCount;
  } else {
    // A newer version without a path must not erase the known Desktop copy. Unread and refused are
    // likewise kept when either version has them, so an update cannot clear them.
    const QString localPath = item.localFilePath.isEmpty() ? found->localFilePath : item.localFilePath;
    IxaCloudFileItem merged = item.copyWith(localPath, item.isUnread || found->isUnread);
    merged.isRefused = item.isRefused || found->isRefused;
    *found = merged;
  }
  emit changed();
}

void DesktopDropService::markAllRead() {
  // Flags and count are both checked because they can differ: merging into an existing entry may
  // set its flag without raising the count. When neither has anything to clear, no signal is sent.
  const bool anyUnread = std::any_of(_files.cbegin(), _files.cend(), [](const IxaCloudFileItem& item) { return item.isUnread; });
  if (_unreadCount == 0 && !anyUnread) return;
  _unreadCount = 0;
  for (IxaCloudFileItem& item : _files) item.isUnread = false;
  emit changed();
}

QCoro::Task<ExportResult> DesktopDropService::downloadCloudFileToDesktop(IxaCloudFileItem item) {
  ReportExportService& exporter = ReportExportService::instance();
  // A copy that still exists is opened without using the network, even for an item marked as
  // refused. If the user has deleted or moved it, the path no longer counts and the file is
  // downloaded again.
  if (!item.localFilePath.isEmpty() && QFileInfo::exists(item.localFilePath)) {
    ExportResult local;
    local.success = true;
    local.filePath = item.localFilePath;
    local.fileName = item.fileName;
    local.fallbackFolder = exporter.folderOutsideTheDesktop(item.localFilePath);
    local.message = QStringLiteral("Abriendo desde ") + local.savedPlace() + QStringLiteral(": ") + item.fileName;
    local.remoteUrl = item.fileUrl;
    const OpenOutcome opened = co_await exporter.openExportedFile(local);
    local.notOpened = opened.message;
    co_return local;
  }
  if (item.isRefused) co_return failure(item.fileName, kRefusedMessage);
  if (item.fileUrl.isEmpty()) co_return failure(item.fileName, QStringLiteral("El archivo no tiene una URL pública disponible."));

  const BoundedDownload::Outcome outcome = co_await BoundedDownload::fetch(item.fileUrl, kMaxDownloadBytes, kDownloadDeadlineMs);
  if (outcome.failed()) {
    DebugLog::write(kClassName, QStringLiteral("Error al descargar archivo Cloud"), outcome.error);
    co_return failure(item.fileName, QStringLiteral("Error al descargar archivo Cloud: ") + outcome.error);
  }
  // failed() covers only exchanges that brought no whole reply. A complete 404 page arrives with
  // an empty error, so the status needs its own test before the body is used.
  if (outcome.httpStatus != 200) {
    co_return failure(item.fileName, QStringLiteral("No se pudo descargar desde DigitalOcean (HTTP ") +
                                         QString::number(outcome.httpStatus) + QStringLiteral(")."));
  }
  const ReceivedFile::Kind kind = ReceivedFile::kindOf(outcome.body);
  if (kind == ReceivedFile::Kind::none) {
    refuse(item);
    co_return failure(item.fileName, kRefusedMessage);
  }
  const quint64 session = SessionEpoch::current();
  const ExportResult saved =
      co_await exporter.saveBytesToWindowsDesktop(outcome.body, ReceivedFile::localName(item.fileName, kind));
  // Only a successful save in the same session records the new path; the caller gets the result
  // either way.
  if (saved.success && SessionEpoch::current() == session) _upsertCloudItem(item.copyWith(saved.filePath, false));
  co_return saved.copyWith(item.fileUrl);
}

void DesktopDropService::refuse(IxaCloudFileItem item) {
  DebugLog::write(kClassName, QStringLiteral("Archivo de la nube rechazado"),
                  QStringLiteral("id ") + QString::number(item.id) + QStringLiteral(" no es PDF, Excel ni PNG"));
  // The mark makes later download requests answer at once with the refusal, without fetching the
  // bytes again. The item is a copy, so the list changes only through the upsert.
  item.isRefused = true;
  _upsertCloudItem(item);
}

void DesktopDropService::logOnce(const QString& key, const QString& what, const QString& error) {
  if (_loggedProblems.contains(key)) return;
  _loggedProblems.insert(key);
  DebugLog::write(kClassName, what, error);
}
