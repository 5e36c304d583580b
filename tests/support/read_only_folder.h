#pragma once
// A folder that takes no writes for as long as this lives: nothing can be made in it or removed
// from it, by this process or by those it starts, while the files in it stay writable. Without
// privileges the folder's mode does it; as root, whom modes do not stop, the folder is made
// immutable. `holds()` tells whether it took.
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(QString path) : _path(std::move(path)) { set(true); }
  ~ReadOnlyFolder() { set(false); }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  bool holds() const {
    QFile probe(_path + QStringLiteral("/probe"));
    if (!probe.open(QIODevice::WriteOnly)) return true;
    probe.remove();
    return false;
  }

 private:
  void set(bool readOnly) {
    if (::geteuid() != 0) {
      QFile::setPermissions(_path, readOnly ? QFile::ReadOwner | QFile::ExeOwner
                                            : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
      return;
    }
    const int fd = ::open(QFile::encodeName(_path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags = readOnly ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
      ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    ::close(fd);
  }

  QString _path;
};
