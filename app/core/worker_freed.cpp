#include "core/worker_freed.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace WorkerFreed {

void hand(std::function<void()> free) {
  // The last holder may be a static let go of after the application and its workers ended.
  QThreadPool* workers = QCoreApplication::instance() ? QThreadPool::globalInstance() : nullptr;
  if (workers)
    workers->start(std::move(free));
  else
    free();
}

}  // namespace WorkerFreed
