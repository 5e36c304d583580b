// A value shared with WorkerFreed is freed on a worker by its last holder, wherever that holder is.
#include "core/worker_freed.h"

#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <gtest/gtest.h>
#include <utility>

namespace {

// Records the thread its destructor runs on. Moving clears the source's pointer, so the temporary
// handed to shared() dies without leaving a record; otherwise `where` would be set while holders
// remain.
struct FreedWhere {
  std::atomic<QThread*>* where;
  explicit FreedWhere(std::atomic<QThread*>* into) : where(into) {}
  FreedWhere(FreedWhere&& other) noexcept : where(std::exchange(other.where, nullptr)) {}
  ~FreedWhere() {
    if (where) *where = QThread::currentThread();
  }
};

}  // namespace

TEST(WorkerFreedTest, TheLastHolderOnTheWindowsThreadHandsTheValueToAWorker) {
  std::atomic<QThread*> where = nullptr;
  std::shared_ptr<const FreedWhere> value = WorkerFreed::shared(FreedWhere(&where));
  std::shared_ptr<const FreedWhere> second = value;
  value.reset();
  QThreadPool::globalInstance()->waitForDone();
  EXPECT_EQ(where.load(), nullptr) << "a holder is left";
  second.reset();
  // The last reset only hands the value over, so the pool must finish before the recorded thread
  // is read.
  QThreadPool::globalInstance()->waitForDone();
  ASSERT_NE(where.load(), nullptr) << "never freed";
  EXPECT_NE(where.load(), QThread::currentThread());
}
