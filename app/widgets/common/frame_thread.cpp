#include "widgets/common/frame_thread.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <utility>

#ifdef Q_OS_LINUX
#include <pthread.h>
#endif

namespace {
// The pool's threads all bear one name; while one draws frames it bears its own, so a count of
// processor time per thread tells the frames from the raster engine's work handed to the pool.
void nameThread([[maybe_unused]] const char* name) {
#ifdef Q_OS_LINUX
  pthread_setname_np(pthread_self(), name);
#endif
}
}  // namespace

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
    if (!_watchesExit) {
      // Runs before the application object waits for the pool; one per application object.
      _watchesExit = true;
      qAddPostRoutine(&FrameThread::release);
    }
  }
  // A pool thread: the raster engine fills shapes itself there rather than handing them on.
  QThreadPool::globalInstance()->start(&_worker);
}

std::chrono::milliseconds FrameThread::setLinger(std::chrono::milliseconds linger) {
  const std::lock_guard lock(_mutex);
  _started.notify_all();
  return std::exchange(_linger, linger);
}

void FrameThread::release() {
  FrameThread& frames = instance();
  const std::lock_guard lock(frames._mutex);
  frames._watchesExit = false;
  frames._started.notify_all();
}

bool FrameThread::holdsThread() {
  const std::lock_guard lock(_mutex);
  return _working;
}

void FrameThread::Worker::run() {
  nameThread("ixa frames");
  std::unique_lock lock(_owner._mutex);
  for (;;) {
    const auto idleSince = std::chrono::steady_clock::now();
    while (_owner._tasks.empty()) {
      // A worker runs only after its start watched for the exit: no longer watching, it is over.
      if (!_owner._watchesExit || std::chrono::steady_clock::now() - idleSince >= _owner._linger) {
        _owner._working = false;
        nameThread("Thread (pooled)");
        return;
      }
      _owner._started.wait_until(lock, idleSince + _owner._linger);
    }
    QRunnable* task = _owner._tasks.front();
    _owner._tasks.pop_front();
    lock.unlock();
    task->run();
    lock.lock();
  }
}
