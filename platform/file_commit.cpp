#include "platform/file_commit.h"

#include <cerrno>

namespace {

// The system's error code says more than Qt's kind of error where there is one: Qt keeps only
// "the disk is full" apart.
QString reasonFor(QFileDevice::FileError kind, int code) {
#ifdef Q_OS_WIN
  code = 0;
#endif
  switch (code) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return QStringLiteral("el disco está lleno");
    case EFBIG:
      return QStringLiteral("el archivo supera el tamaño que admite el disco");
    case EACCES:
    case EPERM:
      return QStringLiteral("no hay permiso para escribir en esa carpeta");
    case EROFS:
      return QStringLiteral("el disco es de solo lectura");
    case ENAMETOOLONG:
      return QStringLiteral("el nombre del archivo es demasiado largo");
    case ENOENT:
    case ENOTDIR:
      return QStringLiteral("la carpeta no existe");
    case EIO:
      return QStringLiteral("el disco no respondió");
    default:
      break;
  }
  switch (kind) {
    case QFileDevice::ResourceError:
      return QStringLiteral("el disco está lleno");
    case QFileDevice::PermissionsError:
      return QStringLiteral("no hay permiso para escribir en esa carpeta");
    default:
      return QStringLiteral("el sistema no lo permitió");
  }
}

}  // namespace

FileCommit::FileCommit(const QString& path) : _file(path) {}

bool FileCommit::failed() {
  // Read first: anything called after the failing step may change it.
  const int code = errno;
  _reason = reasonFor(_file.error(), code);
  _detail = _file.errorString();
  _file.cancelWriting();
  return false;
}

bool FileCommit::open(bool ownerOnly) {
  errno = 0;
  if (!_file.open(QIODevice::WriteOnly)) return failed();
  if (ownerOnly && !_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) return failed();
  return true;
}

bool FileCommit::write(const QByteArray& bytes) {
  errno = 0;
  return _file.write(bytes) == bytes.size() || failed();
}

bool FileCommit::commit() {
  errno = 0;
  // QSaveFile's commit flushes its buffer too, but puts the file in place whether that flush
  // worked or not: a small file on a full disk would land empty.
  if (!_file.flush()) return failed();
  if (!_file.commit()) return failed();
  return true;
}

void FileCommit::cancel() { _file.cancelWriting(); }

QString FileCommit::save(const QString& path, const QByteArray& bytes, bool ownerOnly) {
  FileCommit file(path);
  if (!file.open(ownerOnly) || !file.write(bytes) || !file.commit()) return file.reason();
  return {};
}
