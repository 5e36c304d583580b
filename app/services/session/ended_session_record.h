#pragma once
// The stored session that a sign-out could not remove, named by the digest of its stored text: the
// next start finds it ended and opens no account with it. The record is one fixed-size slot made
// while the session could still be stored, so writing it later needs no new room on a full disk,
// and it lives in a folder of its own, written even when the preferences file cannot be.
#include <QString>

class EndedSessionRecord {
 public:
  explicit EndedSessionRecord(QString filePath);

  // The record of this computer's user; tests put their own in place, nullptr restores it.
  static EndedSessionRecord& instance();
  static void setInstance(EndedSessionRecord* record);

  // Makes the slot while a session can be stored; a slot already there is left as it is. True when
  // the slot is there to take a record.
  bool prepare() const;
  // False when it could not be recorded.
  bool record(const QString& storedText) const;
  bool ended(const QString& storedText) const;

 private:
  QString _path;
};
