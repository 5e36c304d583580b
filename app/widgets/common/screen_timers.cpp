/*
 * Runs delayed and repeating callbacks on Qt timers and lets coroutines wait on them. The source
 * keeps one QTimer per live id, and instance() gives the source in use, which can be swapped. A
 * slot holds an id and the coroutine waiting on it, which resumes from the timer's callback or
 * from cancel(), whichever comes first.
 */
#include "widgets/common/screen_timers.h"

#include <QCoreApplication>
#include <QHash>
#include <QTimer>
#include <coroutine>
#include <utility>

namespace {

class QtScreenTimers : public ScreenTimers {
 public:
  Id start(qint64 delayMs, std::function<void()> callback, bool repeat) override {
    // Counts from 1, so 0 stays free to mean an empty slot.
    const Id id = ++_lastId;
    // Owned by the application object, which takes with it one released when no event loop runs
    // again to delete it.
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setSingleShot(!repeat);
    timer->setInterval(int(std::max<qint64>(0, delayMs)));
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, repeat, callback = std::move(callback)] {
      // Released before the callback runs, so isActive(id) is already false inside it.
      if (!repeat) _release(id);
      callback();
    });
    _timers.insert(id, timer);
    timer->start();
    return id;
  }

  void cancel(Id id) override { _release(id); }
  bool isActive(Id id) const override { return _timers.contains(id); }

 private:
  void _release(Id id) {
    if (QTimer* timer = _timers.take(id)) {
      timer->stop();
      // Deleted later, since a one-shot is released inside its own timeout, whose lambda still has
      // the callback to run.
      timer->deleteLater();
    }
  }

  Id _lastId = 0;
  QHash<Id, QTimer*> _timers;
};

std::shared_ptr<ScreenTimers>& current() {
  static std::shared_ptr<ScreenTimers> timers = std::make_shared<QtScreenTimers>();
  return timers;
}

struct TimerAwaiter {
  ScreenTimers& timers;
  qint64 delayMs;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) { timers.start(delayMs, [handle] { handle.resume(); }); }
  void await_resume() const noexcept {}
};

}  // namespace

ScreenTimers& ScreenTimers::instance() { return *current(); }

void ScreenTimers::setInstance(std::shared_ptr<ScreenTimers> timers) {
  current() = timers ? std::move(timers) : std::make_shared<QtScreenTimers>();
}

QCoro::Task<void> ScreenTimers::sleep(qint64 delayMs) { co_await TimerAwaiter{*this, delayMs}; }

void ScreenTimerSlot::arm(qint64 delayMs, std::function<void()> callback, bool repeat) {
  cancel();
  _id = ScreenTimers::instance().start(delayMs, std::move(callback), repeat);
}

void ScreenTimerSlot::cancel() {
  if (_id != 0) ScreenTimers::instance().cancel(_id);
  _id = 0;
  // Emptied before the resume, so a coroutine that waits here again at once is not resumed twice.
  // `elapsed` stays false, and wait() returns that.
  if (const Waiting waiting = std::exchange(_waiting, {}); waiting.handle) waiting.handle.resume();
}

QCoro::Task<bool> ScreenTimerSlot::wait(qint64 delayMs) {
  struct Awaiter {
    ScreenTimerSlot& slot;
    qint64 delayMs;
    bool elapsed = false;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
      slot.arm(delayMs, [this] {
        // Read before resuming: the resumed coroutine may end and free this awaiter.
        const Waiting waiting = std::exchange(slot._waiting, {});
        *waiting.elapsed = true;
        waiting.handle.resume();
      });
      // Stored only after arm(), whose cancel() resumes whatever is waiting: stored earlier, this
      // coroutine would resume at once with false.
      slot._waiting = {handle, &elapsed};
    }
    bool await_resume() const noexcept { return elapsed; }
  };
  // Named: GCC 12 may destroy a temporary awaiter twice across the suspension.
  Awaiter awaiter{*this, delayMs};
  co_return co_await awaiter;
}
