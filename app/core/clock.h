#pragma once
// Time source injected into everything that reads the time, so tests can stand on any moment.
#include <QDate>
#include <QDateTime>
#include <memory>

class Clock {
 public:
  virtual ~Clock() = default;
  virtual qint64 nowMs() const = 0;
  QDateTime nowLocal() const { return QDateTime::fromMSecsSinceEpoch(nowMs()); }
  QDate localDate() const { return nowLocal().date(); }

  static Clock& instance();
  // Tests put a fixed clock in place; nullptr restores the system clock.
  static void setInstance(std::shared_ptr<Clock> clock);
};

class SystemClock : public Clock {
 public:
  qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
};

class FixedClock : public Clock {
 public:
  explicit FixedClock(qint64 nowMs) : _nowMs(nowMs) {}
  static std::shared_ptr<FixedClock> atLocal(const QDateTime& local) {
    return std::make_shared<FixedClock>(local.toMSecsSinceEpoch());
  }
  qint64 nowMs() const override { return _nowMs; }
  void set(qint64 nowMs) { _nowMs = nowMs; }
  void advance(qint64 ms) { _nowMs += ms; }

 private:
  qint64 _nowMs;
};
