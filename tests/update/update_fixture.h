#pragma once
// The updater against the fake back end: a service whose installer starts are recorded and whose
// downloads land in a temporary folder, and the stand-in's signed update published without pacing.
// Deadlines pass only when the fake back end goes silent; the wait before the application ends after
// a verified start is scaled to 3 %.
#include "services/update/ixa_update_service.h"
#include "services/update/process_starter.h"
#include "session/signed_in_profile.h"
#include "stand_in_update.h"
#include "support/virtual_deadlines.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QTest>

// Readable failures for Qt texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

class RecordingProcessStarter : public ProcessStarter {
 public:
  struct Start {
    QString program;
    QStringList arguments;
    // The file as it was when the start was asked for.
    QByteArray bytes;
  };
  bool startDetached(const QString& program, const QStringList& arguments, QString* error) override {
    QFile file(program);
    file.open(QIODevice::ReadOnly);
    starts.append({program, arguments, file.readAll()});
    if (!refuse.isEmpty()) *error = refuse;
    return refuse.isEmpty();
  }
  QList<Start> starts;
  QString refuse;
};

// Everything one download reported, in order.
struct DownloadRecord {
  QStringList statuses;
  QStringList errors;
  int downloaded = 0;
  int verified = 0;
  struct Progress {
    qint64 received;
    qint64 total;
    double fraction;
    QString speed;
  };
  QList<Progress> progress;

  IxaUpdateCallbacks callbacks() {
    IxaUpdateCallbacks callbacks;
    callbacks.onStatus = [this](const QString& text) { statuses.append(text); };
    callbacks.onError = [this](const QString& text) { errors.append(text); };
    callbacks.onDownloaded = [this] { ++downloaded; };
    callbacks.onVerified = [this] { ++verified; };
    callbacks.onProgress = [this](qint64 received, qint64 total, double fraction, const QString& speed) {
      progress.append({received, total, fraction, speed});
    };
    return callbacks;
  }
};

class UpdateTest : public SignedInProfileTest {
 protected:
  void SetUp() override {
    SignedInProfileTest::SetUp();
    AppSettings::instance().overrideTimeoutScale(0.03);
    Deadlines::setInstance(std::make_shared<VirtualDeadlines>(backend));
    starter = std::make_shared<RecordingProcessStarter>();
    downloads = cacheDir.filePath(QStringLiteral("korvalis-ixa/updates"));
    IxaUpdateService::setInstance(std::make_shared<IxaUpdateService>(starter, downloads, [this] { ++ended; }));
    publicKey = StandInUpdate::publish(backend, 0);
    ASSERT_FALSE(publicKey.isEmpty());
    AppSettings::instance().overrideUpdatePublicKey(publicKey);
  }

  void TearDown() override {
    IxaUpdateService::setInstance(nullptr);
    Deadlines::setInstance(nullptr);
    AppSettings::instance().overrideUpdatePublicKey(std::nullopt);
    AppSettings::instance().overrideTimeoutScale(std::nullopt);
    SignedInProfileTest::TearDown();
  }

  static IxaUpdateService& updates() { return IxaUpdateService::instance(); }

  // The stand-in's offer, read the way the check reads it.
  IxaUpdateInfo offer() const {
    IxaUpdateInfo info;
    info.version = StandInUpdate::version();
    info.downloadUrl = backend.baseUrl() + StandInUpdate::installerPath();
    info.sizeBytes = StandInUpdate::installerScript().size();
    info.sizeAnnounced = true;
    info.isNewer = true;
    return info;
  }

  // An offer whose installer is `reply` at /storage/updates/test.exe.
  IxaUpdateInfo offerServing(const FakeReply& reply, qint64 announced) {
    backend.onPath(QStringLiteral("/storage/updates/test.exe"), reply);
    IxaUpdateInfo info = offer();
    info.downloadUrl = backend.baseUrl() + QStringLiteral("/storage/updates/test.exe");
    info.sizeBytes = announced;
    return info;
  }

  DownloadRecord download(const IxaUpdateInfo& info, std::shared_ptr<IxaUpdateCancelToken> token = nullptr,
                          std::function<void(DownloadRecord&)> afterEachChunk = {}) {
    DownloadRecord record;
    IxaUpdateCallbacks callbacks = record.callbacks();
    if (afterEachChunk) {
      callbacks.onProgress = [&record, afterEachChunk, inner = callbacks.onProgress](qint64 r, qint64 t, double f,
                                                                                      const QString& s) {
        inner(r, t, f, s);
        afterEachChunk(record);
      };
    }
    if (!token) token = std::make_shared<IxaUpdateCancelToken>();
    QCoro::waitFor(updates().downloadAndInstall(token, callbacks, info));
    return record;
  }

  // Files left in the download folder, partial ones included.
  QStringList leftFiles() const { return QDir(downloads).entryList(QDir::Files | QDir::Hidden); }

  QTemporaryDir cacheDir;
  QString downloads;
  std::shared_ptr<RecordingProcessStarter> starter;
  int ended = 0;
  QByteArray publicKey;
};
