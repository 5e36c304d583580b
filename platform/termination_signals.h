#pragma once
#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP reach the event loop as `received()` instead of ending the process where
// it stands, so the program ends the way a closed window ends it: stores saved, lock and socket gone.
// A second such signal ends the process at once, as it would have (an owner that froze still goes).
// One at a time per process; on Windows there are no such signals and it never emits.
class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  explicit TerminationSignals(QObject* parent = nullptr);
  ~TerminationSignals() override;

 signals:
  void received();

 private:
  QSocketNotifier* _notifier = nullptr;
};
