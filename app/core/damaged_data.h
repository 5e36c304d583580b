#pragma once
// A stored file that cannot be read is kept beside its place under a free name, never written
// over, so what it still holds can be recovered; its store starts empty and the user is told once.
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class DamagedData : public QObject {
  Q_OBJECT

 public:
  // What the user reads about one store.
  struct Notice {
    QString store;
    QString title;
    QString message;
  };

  static DamagedData& instance();

  // Moves the file at `path` to "<path>.damaged" (or "<path>.damaged-2", ... when taken) and
  // returns where it went; nullopt when it could not be moved, and then it is left untouched.
  static std::optional<QString> keepAside(const QString& path);

  // Keeps the notice until the window takes it; a store reported earlier in the run is not
  // reported again.
  void report(Notice notice);
  // The notices not yet shown, oldest first; each is handed out once.
  QList<Notice> takePending();

  // Tests start from a run where nothing was reported.
  void resetForTests();

 signals:
  // A notice is pending.
  void reported();

 private:
  DamagedData() = default;

  QList<Notice> _pending;
  QStringList _reportedStores;
};
