#pragma once
// The timers of the assistant screen behind one seam, so every schedule (ticker, holds, idle chain,
// waits between steps) can run on virtual time in tests. The real source uses QTimer on the UI thread.
#include <QCoro/QCoroTask>
#include <coroutine>
#include <functional>
#include <memory>

class ScreenTimers {
 public:
  using Id = quint64;

  virtual ~ScreenTimers() = default;

  // Runs `callback` after `delayMs` (and every `delayMs` after that when `repeat`); never 0.
  virtual Id start(qint64 delayMs, std::function<void()> callback, bool repeat = false) = 0;
  // Cancelling an id that fired, was cancelled or is 0 does nothing.
  virtual void cancel(Id id) = 0;
  virtual bool isActive(Id id) const = 0;

  // Completes after `delayMs`.
  QCoro::Task<void> sleep(qint64 delayMs);

  static ScreenTimers& instance();
  // Tests put a virtual source in place; nullptr restores the real one.
  static void setInstance(std::shared_ptr<ScreenTimers> timers);
};

// A single timer slot: arming it again cancels what it held, as the screen's fields require.
class ScreenTimerSlot {
 public:
  ScreenTimerSlot() = default;
  ScreenTimerSlot(const ScreenTimerSlot&) = delete;
  ScreenTimerSlot& operator=(const ScreenTimerSlot&) = delete;
  ~ScreenTimerSlot() { cancel(); }

  void arm(qint64 delayMs, std::function<void()> callback, bool repeat = false);
  void cancel();
  bool isActive() const { return _id != 0 && ScreenTimers::instance().isActive(_id); }

  // Completes with true after `delayMs`, or with false as soon as the slot is cancelled, armed
  // again or destroyed: a coroutine that waits here ends with the slot's owner instead of
  // sleeping on past it.
  QCoro::Task<bool> wait(qint64 delayMs);

 private:
  struct Waiting {
    std::coroutine_handle<> handle;
    bool* elapsed = nullptr;
  };

  ScreenTimers::Id _id = 0;
  Waiting _waiting;
};
