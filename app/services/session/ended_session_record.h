#pragma once
// The stored session that a sign-out could not remove, named by the digest of its stored text: the
// next start finds it ended and opens no account with it. The record is one fixed-size slot made
// while the session could still be stored, so writing it later needs no new room on a full disk,
// and it lives in a folder of its own, written even when the preferences file cannot be.
#include <QByteArray>
#include <QFileSystemWatcher>
#include <QString>

#include <memory>
#include <optional>

class EndedSessionRecord {
 public:
  explicit EndedSessionRecord(QString filePath);
  // A record its folder still refuses is tried a last time as the process ends.
  ~EndedSessionRecord();
  EndedSessionRecord(const EndedSessionRecord&) = delete;
  EndedSessionRecord& operator=(const EndedSessionRecord&) = delete;

  // The record of this computer's user; tests put their own in place, nullptr restores it.
  static EndedSessionRecord& instance();
  static void setInstance(EndedSessionRecord* record);

  // Makes the slot while a session can be stored; a slot already there is left as it is. True when
  // the slot is there to take a record.
  bool prepare() const;
  // False when it could not be recorded now. A sign-out must hold all the same: the record is then
  // kept and written as soon as its folder takes writes again, and at the latest as the process ends.
  bool record(const QString& storedText);
  bool ended(const QString& storedText) const;

 private:
  bool write(const QByteArray& digest) const;
  // Watches the slot and the folders above it, whose change (made writable, a blocker gone) may let
  // the kept record in.
  void waitForRoom();
  void writeKept();

  QString _path;
  std::optional<QByteArray> _kept;
  std::unique_ptr<QFileSystemWatcher> _watcher;
  QMetaObject::Connection _quitting;
};
