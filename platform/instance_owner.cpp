#include "platform/instance_owner.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/socket.h>
#endif

namespace {
constexpr QByteArrayView kComeForward = "come-forward\n";
constexpr QByteArrayView kAreYouTheOwner = "owner?\n";
constexpr QByteArrayView kAnswer = "here\n";
// The owner listens right after it takes the lock; a start that meets it in between tries again.
constexpr int kConnectAttempts = 20;
constexpr int kConnectWaitMs = 250;
// An owner answers from its event loop at once; one that takes longer is frozen or no owner. A
// request it reads later still brings its window forward.
constexpr int kAnswerWaitMs = 2000;

// A lock's process holds an exclusive flock on it for as long as it lives, frozen or not: a lock
// whose flock can be taken belongs to nobody, however it reads.
bool heldByALiveProcess(const QString& lockPath) {
#ifdef Q_OS_WIN
  Q_UNUSED(lockPath);
  return true;
#else
  const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return held;
#endif
}

struct Listener {
  qint64 pid = 0;
  bool sameUser = false;
};

// The process that listens at the other end of `socket`, where the system tells.
std::optional<Listener> listeningProcess(const QLocalSocket& socket) {
#ifdef Q_OS_LINUX
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0)
    return Listener{credentials.pid, credentials.uid == ::getuid()};
#else
  Q_UNUSED(socket);
#endif
  return std::nullopt;
}

// The executable process `pid` runs, where the system tells; one replaced since it started (an update)
// is still the one it started from.
QString programOf(const QString& pid) {
#ifdef Q_OS_LINUX
  QString path = QFile::symLinkTarget(QStringLiteral("/proc/") + pid + QStringLiteral("/exe"));
  if (path.endsWith(QLatin1String(" (deleted)"))) path.chop(10);
  return path;
#else
  Q_UNUSED(pid);
  return {};
#endif
}

QStringList& ownerPrograms() {
  static QStringList programs{programOf(QStringLiteral("self"))};
  return programs;
}

// Whether `listener` is this program run by this user: only then is its answer an owner's.
bool isOwnerProgram(const std::optional<Listener>& listener) {
  if (!listener || !listener->sameUser) return false;
  const QString program = programOf(QString::number(listener->pid));
  return !program.isEmpty() && ownerPrograms().contains(program);
}
}  // namespace

void InstanceOwner::setOwnerPrograms(const QStringList& programs) { ownerPrograms() = programs; }

QString InstanceOwner::serverNameFor(const QString& configDir) {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = configDir;
  const QDir config(configDir);
  const QString path = config.exists() ? config.canonicalPath() : config.absolutePath();
  return folder + QStringLiteral("/korvalis-ixa-") +
         QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

InstanceOwner::InstanceOwner(const QString& configDir, QObject* parent)
    : QObject(parent), _lock(QDir(configDir).filePath(QStringLiteral("ixa.lock"))), _serverName(serverNameFor(configDir)) {
  // Only a lock whose process is gone is stale, however long the owner runs.
  _lock.setStaleLockTime(0);
  _owner = takeOwnership();
  if (!_owner) return;
  // Owning the folder, whatever listens by that name is a dead owner's or no owner.
  QLocalServer::removeServer(_serverName);
  _server.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&_server, &QLocalServer::newConnection, this, &InstanceOwner::onConnection);
  if (!_server.listen(_serverName))
    qWarning("[InstanceOwner] a later start cannot reach this window: %s", qUtf8Printable(_server.errorString()));
}

InstanceOwner::~InstanceOwner() = default;

bool InstanceOwner::takeOwnership() {
  // A lock its live process holds settles it without asking: a frozen owner would not answer.
  if (QFile::exists(_lock.fileName()) && heldByALiveProcess(_lock.fileName())) return false;
  // Asked first, an owner that could write no lock when it started takes the lock now if it can; a
  // listener that is no owner takes none, and the lock decides.
  const bool answered = ownerAnswers(kAreYouTheOwner, 1) == OwnerReply::answered;
  if (takeLock()) return true;
  // A lock nobody holds that cannot go (a folder that takes no writes) keeps no start out: no other
  // start can write there either.
  if (_lock.error() == QLockFile::LockFailedError && heldByALiveProcess(_lock.fileName())) return false;
  // No lock can be written (a full disk, a folder that takes no writes): whoever answers owns the folder.
  return !answered;
}

bool InstanceOwner::takeLock() {
  // The lock stays held while its process lives, frozen or not; one nobody holds (unreadable after
  // a power cut) goes.
  if (!_lock.tryLock(0) && _lock.error() == QLockFile::LockFailedError && _lock.removeStaleLockFile()) _lock.tryLock(0);
  return _lock.isLocked();
}

std::optional<qint64> InstanceOwner::lockHolder() const {
  qint64 pid = 0;
  QString hostName;
  QString application;
  if (!QFile::exists(_lock.fileName()) || !heldByALiveProcess(_lock.fileName()) ||
      !_lock.getLockInfo(&pid, &hostName, &application) || pid <= 0)
    return std::nullopt;
  return pid;
}

InstanceOwner::OwnerReply InstanceOwner::ownerAnswers(QByteArrayView request, int attempts) const {
  // Where a live process holds the lock, only that process answers as the owner: whatever else took
  // its name does not, and a start it answered would end with no window brought forward. Where none
  // does, only this program run by this user may answer: any process can listen by that name.
  const std::optional<qint64> holder = lockHolder();
  QLocalSocket socket;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    socket.connectToServer(_serverName);
    if (socket.waitForConnected(kConnectWaitMs)) {
      const std::optional<Listener> listener = listeningProcess(socket);
      if (holder ? listener && listener->pid != *holder : !isOwnerProgram(listener)) return OwnerReply::nameTaken;
      socket.write(request.data(), request.size());
      const QDeadlineTimer answerBound(kAnswerWaitMs);
      while (!socket.canReadLine() && !answerBound.hasExpired() && socket.waitForReadyRead(answerBound.remainingTime())) {
      }
      return socket.canReadLine() && socket.readLine(64) == kAnswer.toByteArray() ? OwnerReply::answered : OwnerReply::silent;
    }
    if (attempt + 1 < attempts) QThread::msleep(kConnectWaitMs);
  }
  return OwnerReply::silent;
}

InstanceOwner::OwnerReply InstanceOwner::askOwnerToComeForward() {
  return _owner ? OwnerReply::silent : ownerAnswers(kComeForward, kConnectAttempts);
}

void InstanceOwner::onConnection() {
  while (QLocalSocket* socket = _server.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kComeForward.size()) socket->disconnectFromServer();
        return;
      }
      const QByteArray request = socket->readLine(64);
      // A later start takes the lock once it has its answer: an owner without one takes it first.
      if (!_lock.isLocked()) takeLock();
      const bool asked = request == kComeForward.toByteArray();
      if (asked || request == kAreYouTheOwner.toByteArray()) socket->write(kAnswer.data(), kAnswer.size());
      socket->disconnectFromServer();
      if (asked) emit comeForwardAsked();
    });
  }
}
