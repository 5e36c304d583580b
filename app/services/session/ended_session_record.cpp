#include "services/session/ended_session_record.h"

#include "core/app_paths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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
}  // namespace

EndedSessionRecord::EndedSessionRecord(QString filePath) : _path(std::move(filePath)) {}

EndedSessionRecord::~EndedSessionRecord() {
  QObject::disconnect(_quitting);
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

bool EndedSessionRecord::prepare() const {
  if (QFileInfo(_path).size() != kSlotSize) {
    const QString folder = QFileInfo(_path).absolutePath();
    if (!QDir().mkpath(folder)) return false;
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!writeSlot(_path, QByteArray(kSlotSize, '0'))) return false;
  }
  QFile slot(_path);
  return QFileInfo(_path).size() == kSlotSize && slot.open(QIODevice::ReadWrite);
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

bool EndedSessionRecord::write(const QByteArray& digest) const {
  QDir().mkpath(QFileInfo(_path).absolutePath());
  return writeSlot(_path, digest);
}

void EndedSessionRecord::waitForRoom() {
  if (!_watcher) {
    _watcher = std::make_unique<QFileSystemWatcher>();
    QObject::connect(_watcher.get(), &QFileSystemWatcher::directoryChanged, _watcher.get(), [this] { writeKept(); });
    QObject::connect(_watcher.get(), &QFileSystemWatcher::fileChanged, _watcher.get(), [this] { writeKept(); });
    // The watcher goes while the event loop it needs is still there.
    if (QCoreApplication* application = QCoreApplication::instance())
      _quitting = QObject::connect(application, &QCoreApplication::aboutToQuit, [this] {
        writeKept();
        _watcher.reset();
      });
  }
  const QFileInfo slot(_path);
  for (const QString& path : {slot.absoluteFilePath(), slot.absolutePath(), QFileInfo(slot.absolutePath()).absolutePath()}) {
    if (QFileInfo::exists(path) && !_watcher->files().contains(path) && !_watcher->directories().contains(path))
      _watcher->addPath(path);
  }
}

void EndedSessionRecord::writeKept() {
  if (!_kept) return;
  if (write(*_kept)) {
    _kept.reset();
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
