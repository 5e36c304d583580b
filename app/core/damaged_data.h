#pragma once
// What the user is told about stores that could not be read and started over (the store keeps
// what it held aside, see platform/kept_aside.h): once a run per store, when the window can show it.
#include <QList>
#include <QObject>
#include <QString>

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
