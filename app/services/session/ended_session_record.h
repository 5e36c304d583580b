#pragma once
// The stored session that a sign-out could not remove, named by the digest of its stored text: the
// next start finds it ended and opens no account with it. The record is one fixed-size slot made
// while the session could still be stored, and held open for writing from then on, so writing it
// later needs no new room on a full disk and no new permission from a folder that has since stopped
// taking writes (made read-only, or covered by a read-only mount). It lives in a folder of its own,
// written even when the preferences file cannot be.
#include <QByteArray>
#include <QFile>
#include <QFileSystemWatcher>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class EndedSessionRecord {
 public:
  // Calls `tick` every `everyMs` until the function it returns is called.
  using Ticker = std::function<std::function<void()>(int everyMs, std::function<void()> tick)>;
  // How often a record its slot refused is tried again, for changes no watch sees (a disk that frees
  // up, a folder uncovered).
  static constexpr int kRetryMs = 5000;

  // Without a ticker, a timer of the event loop.
  explicit EndedSessionRecord(QString filePath, Ticker ticker = {});
  // A record its folder still refuses is tried a last time as the process ends.
  ~EndedSessionRecord();
  EndedSessionRecord(const EndedSessionRecord&) = delete;
  EndedSessionRecord& operator=(const EndedSessionRecord&) = delete;

  // The record of this computer's user; tests put their own in place, nullptr restores it.
  static EndedSessionRecord& instance();
  static void setInstance(EndedSessionRecord* record);

  // Makes the slot while a session can be stored, and holds it open; a slot already there is kept as
  // it is. True when the slot is there to take a record.
  bool prepare();
  // False when it could not be recorded now. A sign-out must hold all the same: the record is then
  // kept and tried again when its folder changes and every kRetryMs, and a last time as the process ends.
  bool record(const QString& storedText);
  bool ended(const QString& storedText) const;

 private:
  bool write(const QByteArray& digest);
  // Watches the slot and the folders above it, whose change (made writable, a blocker gone) may let
  // the kept record in, and tries again on the ticker meanwhile.
  void waitForRoom();
  void writeKept();
  void stopRetries();

  QString _path;
  Ticker _ticker;
  // The slot as prepare opened it, written when its path no longer takes writes.
  std::unique_ptr<QFile> _held;
  std::optional<QByteArray> _kept;
  std::unique_ptr<QFileSystemWatcher> _watcher;
  std::function<void()> _stopRetries;
  QMetaObject::Connection _quitting;
};
