#pragma once
// Where the deadline over a whole exchange comes from: a timer, or in tests deadlines that pass
// only when the server has gone silent, so no test races the clock of a loaded machine.
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

class Deadlines {
 public:
  virtual ~Deadlines() = default;

  // Calls `passed` once `ms` have gone by in the exchange with `target`; never after `exchange`
  // (the reply) is gone. The caller ignores a call that comes after its exchange has finished.
  // Returns what starts the wait anew: a stream's sign of life, where the deadline bounds silence.
  virtual std::function<void()> start(QObject* exchange, const QUrl& target, int ms, std::function<void()> passed) = 0;

  static Deadlines& instance();
  // Tests put virtual deadlines in place; nullptr restores the timers.
  static void setInstance(std::shared_ptr<Deadlines> deadlines);
};
