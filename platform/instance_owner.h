#pragma once
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QObject>
#include <QString>

// One process owns a config folder's stores. The first start takes the folder's lock and listens
// for later starts; a later start finds the lock held, or the owner listening, and asks the owner
// to come forward instead of reading or writing anything there. A lock left by a process that died
// is taken over; where no lock can be written, the start that finds nobody listening owns the folder.
class InstanceOwner : public QObject {
  Q_OBJECT

 public:
  explicit InstanceOwner(const QString& configDir, QObject* parent = nullptr);
  ~InstanceOwner() override;

  bool isOwner() const { return _owner; }
  // From a start that is not the owner: true once the owner has the request.
  bool askOwnerToComeForward();

 signals:
  // A later start asked for the running window.
  void comeForwardAsked();

 private:
  bool takeOwnership();
  // Whether an owner takes a connection within `attempts` tries.
  bool ownerListens(int attempts) const;
  // Connects `socket` to the owner within `attempts` tries.
  bool reachOwner(QLocalSocket& socket, int attempts) const;
  // Whether a lock can be written beside the folder's.
  bool hasRoom() const;
  void onConnection();

  QLockFile _lock;
  QLocalServer _server;
  QString _serverName;
  bool _owner = false;
};
