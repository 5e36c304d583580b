#pragma once
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// One process owns a config folder's stores. The first start takes the folder's lock and listens
// for later starts; a later start finds the lock held and asks the owner to come forward instead of
// reading or writing anything there, and hears whether the owner did. A lock that no live process
// holds (its process died, or a power cut left it empty or damaged) is taken over, and whatever
// listens where the owner would, answering or not, keeps no start from the lock and the folder: the
// lock holder owns it and takes the name over; one that took the name of a live lock holder is not
// taken for it. Where no lock can be written, the start that finds no owner answering owns the
// folder, and only this program run by this user answers as an owner (where the system cannot tell
// who answers, nobody does); an owner that started so takes the lock as soon as a later start asks it
// and the lock can be written.
class InstanceOwner : public QObject {
  Q_OBJECT

 public:
  explicit InstanceOwner(const QString& configDir, QObject* parent = nullptr);
  ~InstanceOwner() override;

  // What a start that is not the owner hears when it asks the owner: an answer; nothing (the owner is
  // frozen or busy); or nothing from the owner because another program took the name it listens by.
  enum class OwnerReply { answered, silent, nameTaken };

  bool isOwner() const { return _owner; }
  // From a start that is not the owner: `answered` once the owner has answered that it comes forward.
  OwnerReply askOwnerToComeForward();
  // Where the owner of `configDir` listens: in the user's private runtime folder, named after the
  // folder alone, so a start with another HOME on the same folder finds it.
  static QString serverNameFor(const QString& configDir);
  // The executables whose processes answer as owners: this process's own, unless a test runs owners
  // from more than one.
  static void setOwnerPrograms(const QStringList& programs);

 signals:
  // A later start asked for the running window.
  void comeForwardAsked();

 private:
  bool takeOwnership();
  // True once this process holds the folder's lock.
  bool takeLock();
  // The process that holds the folder's lock, when a live one does and the lock names it.
  std::optional<qint64> lockHolder() const;
  // Whether a running owner answers `request` within `attempts` tries to reach it.
  OwnerReply ownerAnswers(QByteArrayView request, int attempts) const;
  void onConnection();

  QLockFile _lock;
  QLocalServer _server;
  QString _serverName;
  bool _owner = false;
};
