#include "services/session/ended_session_record.h"

#include "core/app_paths.h"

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

bool EndedSessionRecord::record(const QString& storedText) const {
  QDir().mkpath(QFileInfo(_path).absolutePath());
  return writeSlot(_path, digestOf(storedText));
}

bool EndedSessionRecord::ended(const QString& storedText) const {
  QFile file(_path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  return file.read(kSlotSize) == digestOf(storedText);
}
