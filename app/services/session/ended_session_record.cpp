#include "services/session/ended_session_record.h"

#include "core/app_paths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <utility>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
constexpr qint64 kSlotSize = 64;

QByteArray digestOf(const QString& storedText) {
  return QCryptographicHash::hash(storedText.toUtf8(), QCryptographicHash::Sha256).toHex();
}

EndedSessionRecord*& installed() {
  static EndedSessionRecord* record = nullptr;
  return record;
}

// Overwrites the slot in place (made by prepare, or made now), never through a new file.
bool writeSlot(const QString& path, const QByteArray& slot) {
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite)) return false;
  const bool written = file.write(slot) == kSlotSize && file.flush();
  file.close();
  return written && file.error() == QFileDevice::NoError;
}

// A slot removed since it was opened is no record the next start reads.
bool stillLinked(const QFile& file) {
#ifdef Q_OS_UNIX
  struct stat status {};
  return ::fstat(file.handle(), &status) == 0 && status.st_nlink > 0;
#else
  Q_UNUSED(file);
  return true;
#endif
}

std::function<void()> onEventLoopTimer(int everyMs, std::function<void()> tick) {
  auto* timer = new QTimer();
  QObject::connect(timer, &QTimer::timeout, timer, std::move(tick));
  timer->start(everyMs);
  return [timer] {
    timer->stop();
    timer->deleteLater();
  };
}
}  // namespace

EndedSessionRecord::EndedSessionRecord(QString filePath, Ticker ticker)
    : _path(std::move(filePath)), _ticker(ticker ? std::move(ticker) : Ticker(onEventLoopTimer)) {}

EndedSessionRecord::~EndedSessionRecord() {
  QObject::disconnect(_quitting);
  stopRetries();
  if (_kept) write(*_kept);
}

EndedSessionRecord& EndedSessionRecord::instance() {
  if (installed()) return *installed();
  // A folder of its own inside the config folder: made writable while the session was stored, it
  // stays so when the preferences file or its folder no longer are.
  static EndedSessionRecord record(AppPaths::configDir() + QStringLiteral("/session/ended"));
  return record;
}

void EndedSessionRecord::setInstance(EndedSessionRecord* record) { installed() = record; }

bool EndedSessionRecord::prepare() {
  if (QFileInfo(_path).size() != kSlotSize) {
    const QString folder = QFileInfo(_path).absolutePath();
    if (!QDir().mkpath(folder)) return false;
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!writeSlot(_path, QByteArray(kSlotSize, '0'))) return false;
  }
  auto slot = std::make_unique<QFile>(_path);
  // A slot that cannot be opened now leaves the one held from before in place.
  if (QFileInfo(_path).size() != kSlotSize || !slot->open(QIODevice::ReadWrite)) return false;
  _held = std::move(slot);
  return true;
}

bool EndedSessionRecord::record(const QString& storedText) {
  const QByteArray digest = digestOf(storedText);
  if (write(digest)) {
    _kept.reset();
    return true;
  }
  _kept = digest;
  waitForRoom();
  return false;
}

bool EndedSessionRecord::write(const QByteArray& digest) {
  QDir().mkpath(QFileInfo(_path).absolutePath());
  if (writeSlot(_path, digest)) return true;
  return _held && stillLinked(*_held) && _held->seek(0) && _held->write(digest) == kSlotSize && _held->flush();
}

void EndedSessionRecord::waitForRoom() {
  if (!_watcher) {
    _watcher = std::make_unique<QFileSystemWatcher>();
    QObject::connect(_watcher.get(), &QFileSystemWatcher::directoryChanged, _watcher.get(), [this] { writeKept(); });
    QObject::connect(_watcher.get(), &QFileSystemWatcher::fileChanged, _watcher.get(), [this] { writeKept(); });
    // The watcher and the timer go while the event loop they need is still there.
    if (QCoreApplication* application = QCoreApplication::instance())
      _quitting = QObject::connect(application, &QCoreApplication::aboutToQuit, [this] {
        writeKept();
        _watcher.reset();
        stopRetries();
      });
  }
  if (!_stopRetries) _stopRetries = _ticker(kRetryMs, [this] { writeKept(); });
  const QFileInfo slot(_path);
  for (const QString& path : {slot.absoluteFilePath(), slot.absolutePath(), QFileInfo(slot.absolutePath()).absolutePath()}) {
    if (QFileInfo::exists(path) && !_watcher->files().contains(path) && !_watcher->directories().contains(path))
      _watcher->addPath(path);
  }
}

void EndedSessionRecord::stopRetries() {
  if (_stopRetries) std::exchange(_stopRetries, nullptr)();
}

void EndedSessionRecord::writeKept() {
  if (!_kept) return;
  if (write(*_kept)) {
    _kept.reset();
    stopRetries();
  } else if (_watcher) {
    // What was made meanwhile (the slot's folder) is watched too.
    waitForRoom();
  }
}

bool EndedSessionRecord::ended(const QString& storedText) const {
  const QByteArray digest = digestOf(storedText);
  if (_kept == digest) return true;
  QFile file(_path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  return file.read(kSlotSize) == digest;
}
