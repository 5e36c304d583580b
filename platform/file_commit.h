#pragma once
// Writes a file whole or not at all. The bytes go to a copy beside it that takes the file's place
// only once the last of them has been flushed to the disk; a failure at any step (creating,
// writing, the last flush, putting it in place) leaves the file as it was, never an empty or half
// file, and is told in Spanish ("el disco está lleno").
//
//   FileCommit file(path);
//   if (!file.open() || !file.write(bytes) || !file.commit()) show(file.reason());
#include <QByteArray>
#include <QSaveFile>
#include <QString>

class FileCommit {
 public:
  explicit FileCommit(const QString& path);
  FileCommit(const FileCommit&) = delete;
  FileCommit& operator=(const FileCommit&) = delete;

  // `ownerOnly`: nobody else may read it, from before its first byte.
  bool open(bool ownerOnly = false);
  // False when the system did not take every byte; nothing is put in place after that.
  bool write(const QByteArray& bytes);
  // Flushes what is left and puts the file in place.
  bool commit();
  // Drops what was written; the file stays as it was.
  void cancel();

  // Why the last step failed, in Spanish; empty while nothing failed.
  QString reason() const { return _reason; }
  // The system's own words for it, for the debug log.
  QString detail() const { return _detail; }

  // The whole file in one go: an empty text when it is in place, else the reason.
  static QString save(const QString& path, const QByteArray& bytes, bool ownerOnly = false);

 private:
  bool failed();

  QSaveFile _file;
  QString _reason;
  QString _detail;
};
