#include "widgets/common/frame_thread.h"

#include <QThreadPool>

FrameThread& FrameThread::instance() {
  // Never destroyed: its thread may still be waiting for frames while the program ends.
  static auto* thread = new FrameThread;
  return *thread;
}

FrameThread::FrameThread() = default;

void FrameThread::start(QRunnable* task) {
  {
    const std::lock_guard lock(_mutex);
    _tasks.push_back(task);
    if (_working) {
      _started.notify_one();
      return;
    }
    _working = true;
  }
  // A pool thread: the raster engine fills shapes itself there rather than handing them on.
  QThreadPool::globalInstance()->start(&_worker);
}

void FrameThread::Worker::run() {
  std::unique_lock lock(_owner._mutex);
  for (;;) {
    if (!_owner._started.wait_for(lock, kLinger, [this] { return !_owner._tasks.empty(); })) {
      _owner._working = false;
      return;
    }
    QRunnable* task = _owner._tasks.front();
    _owner._tasks.pop_front();
    lock.unlock();
    task->run();
    lock.lock();
  }
}
