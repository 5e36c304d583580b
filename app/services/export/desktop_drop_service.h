#pragma once
// Files between this computer's Desktop, the user's cloud file store and the user's phone: the
// Desktop export that is then pushed to the store, the store's listing, the 4 s poll for files
// sent from the phone, and downloads on demand. A change notifier: screens re-read cloudFiles and
// unreadCount on changed(). Nothing is persisted; the list, the unread count and the files seen
// belong to the signed-in session and go when it ends.
#include "models/chat_message.h"
#include "models/export_result.h"
#include "models/ixa_cloud_file_item.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

class QTimer;

class DesktopDropService : public QObject {
  Q_OBJECT

 public:
  // A file the poll saved on the Desktop, with its report title.
  using FileReceived = std::function<void(const ExportResult& result, const QString& reportTitle)>;

  ~DesktopDropService() override = default;

  static DesktopDropService& instance();
  // Tests put a fake in place; nullptr restores the real service.
  static void setInstance(std::shared_ptr<DesktopDropService> service);

  // Writes the card as XLSX (or PDF for "pdf" in any case) on the Desktop, opens it, then pushes it
  // to the cloud store and lists it; never throws.
  virtual QCoro::Task<ExportResult> sendCardToDesktop(QString establishmentName, InsightCardModel card,
                                                      QString companyName, QString fileFormat = QStringLiteral("xlsx"));
  // Replaces the list with the store's; one listing at a time.
  QCoro::Task<void> fetchCloudFilesHistory();
  // A listing now, then a poll every 4 s (a tick that finds a poll in flight does nothing).
  void startWindowsPolling(FileReceived onFileReceived);
  void stopWindowsPolling();
  bool isPollRunning() const { return _pollTimer != nullptr; }
  void markAllRead();
  // Opens the Desktop copy, or downloads, saves and opens the file; never throws.
  QCoro::Task<ExportResult> downloadCloudFileToDesktop(IxaCloudFileItem item);

  QList<IxaCloudFileItem> cloudFiles() const { return _files; }
  int unreadCount() const { return _unreadCount; }
  bool isLoadingHistory() const { return _isLoadingHistory; }

  // One poll; public so the poll's rules can be exercised without waiting for the timer.
  QCoro::Task<void> _pollPendingDesktopFiles(FileReceived onFileReceived);
  // Tests tick faster than every 4 s.
  void setPollIntervalMs(int ms) { _pollIntervalMs = ms; }
  // Tests start from a fresh run.
  void resetForTests();

 signals:
  void changed();

 protected:
  DesktopDropService();

 private:
  // The pushed file's link in the store, when the push counted.
  QCoro::Task<std::optional<QString>> push(QString fileName, bool isPdf, InsightCardModel card, QByteArray bytes, QString localPath);
  void addLocalItem(const QString& fileName, bool isPdf, const InsightCardModel& card, qint64 size,
                    const QString& establishmentName, const QString& localPath);
  // Saves, lists and announces one element of a poll reply; an element that could not be saved
  // stays unseen, so the next poll offers it again.
  QCoro::Task<void> takeReceivedFile(Json element, FileReceived onFileReceived);
  // Lists a file whose bytes are not a kind this application exchanges; it is never saved.
  void refuse(IxaCloudFileItem item);
  void _upsertCloudItem(const IxaCloudFileItem& item, bool incrementUnread = false);
  // One log line per problem and file, however often the poll meets it again.
  void logOnce(const QString& key, const QString& what, const QString& error);
  // The session ended: nothing of its user stays to be shown to the next one.
  void dropSessionState();

  QTimer* _pollTimer = nullptr;
  int _pollIntervalMs = 4000;
  bool _isPolling = false;
  bool _isLoadingHistory = false;
  QSet<qint64> _seenCloudIds;
  // Files the store sent without an id, by name, size and date.
  QSet<QString> _seenUnnumbered;
  QSet<QString> _loggedProblems;
  QList<IxaCloudFileItem> _files;
  int _unreadCount = 0;
};
