#include "platform/instance_owner.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace {
constexpr QByteArrayView kComeForward = "come-forward\n";
// The owner listens right after it takes the lock; a start that meets it in between tries again.
constexpr int kConnectAttempts = 20;
constexpr int kConnectWaitMs = 250;

// Names the folder for this user only: the server's name is global to the machine.
QString serverNameFor(const QString& configDir) {
  const QString home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
  const QByteArray key = (home + QLatin1Char('\n') + QDir(configDir).canonicalPath()).toUtf8();
  return QStringLiteral("korvalis-ixa-") +
         QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32));
}
}  // namespace

InstanceOwner::InstanceOwner(const QString& configDir, QObject* parent)
    : QObject(parent), _lock(QDir(configDir).filePath(QStringLiteral("ixa.lock"))), _serverName(serverNameFor(configDir)) {
  // Only a lock whose process is gone is stale, however long the owner runs.
  _lock.setStaleLockTime(0);
  _owner = takeOwnership();
  if (!_owner) return;
  // Owning the folder, any socket by that name is a dead owner's.
  QLocalServer::removeServer(_serverName);
  _server.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&_server, &QLocalServer::newConnection, this, &InstanceOwner::onConnection);
  if (!_server.listen(_serverName))
    qWarning("[InstanceOwner] a later start cannot reach this window: %s", qUtf8Printable(_server.errorString()));
}

InstanceOwner::~InstanceOwner() = default;

bool InstanceOwner::takeOwnership() {
  if (_lock.tryLock(0)) {
    // A start that found no room for the lock may own the folder already (below).
    if (!ownerListens(1)) return true;
    _lock.unlock();
    return false;
  }
  if (_lock.error() == QLockFile::LockFailedError) {
    if (ownerListens(kConnectAttempts) || hasRoom()) return false;
    // Nobody listens, and the lock of an owner that died stays in place only because the disk had
    // no room for the note that replaces it.
    _lock.removeStaleLockFile();
    if (_lock.tryLock(0)) return true;
  }
  // No lock can be written (a full disk, a folder that takes no writes): whoever listens owns the folder.
  return !ownerListens(1);
}

bool InstanceOwner::hasRoom() const {
  QLockFile note(_lock.fileName() + QStringLiteral(".room"));
  if (!note.tryLock(0)) return note.error() == QLockFile::LockFailedError;
  note.unlock();
  return true;
}

bool InstanceOwner::ownerListens(int attempts) const {
  QLocalSocket socket;
  return reachOwner(socket, attempts);
}

bool InstanceOwner::reachOwner(QLocalSocket& socket, int attempts) const {
  for (int attempt = 0; attempt < attempts; ++attempt) {
    socket.connectToServer(_serverName);
    if (socket.waitForConnected(kConnectWaitMs)) return true;
    if (attempt + 1 < attempts) QThread::msleep(kConnectWaitMs);
  }
  return false;
}

bool InstanceOwner::askOwnerToComeForward() {
  if (_owner) return false;
  QLocalSocket socket;
  if (!reachOwner(socket, kConnectAttempts)) return false;
  socket.write(kComeForward.data(), kComeForward.size());
  const bool sent = socket.waitForBytesWritten(kConnectWaitMs * kConnectAttempts);
  socket.disconnectFromServer();
  return sent;
}

void InstanceOwner::onConnection() {
  while (QLocalSocket* socket = _server.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kComeForward.size()) socket->disconnectFromServer();
        return;
      }
      const bool asked = socket->readLine(64) == kComeForward.toByteArray();
      socket->disconnectFromServer();
      if (asked) emit comeForwardAsked();
    });
  }
}
