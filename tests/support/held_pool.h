#pragma once
// Every thread of Qt's shared pool held from construction to release(): work handed to the pool
// meanwhile waits for the release, however fast the machine. The end waits until the pool is idle:
// a held thread still waking inside a semaphore that is gone would take a count meant for a later
// holder and hang the pool for good, and work handed over meanwhile is done before the test looks on.
#include <QSemaphore>
#include <QThreadPool>
#include <utility>

class HeldPool {
 public:
  HeldPool() : _threads(pool().maxThreadCount()) {
    for (int i = 0; i < _threads; ++i) {
      pool().start([this] {
        _holding.release();
        _held.acquire();
      });
    }
    _holding.acquire(_threads);
  }
  ~HeldPool() {
    release();
    pool().waitForDone();
  }
  HeldPool(const HeldPool&) = delete;
  HeldPool& operator=(const HeldPool&) = delete;

  void release() {
    if (!std::exchange(_released, true)) _held.release(_threads);
  }

 private:
  static QThreadPool& pool() { return *QThreadPool::globalInstance(); }
  const int _threads;
  QSemaphore _holding, _held;
  bool _released = false;
};
