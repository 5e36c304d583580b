#pragma once
// Runs every view's frames one after another on a single thread of the shared pool. Spread over the
// pool's threads, each frame found its buffers cold in another core's caches, and every thread kept
// its own copy of them. The thread goes back to the pool when no frame has come for a while.
#include <QRunnable>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

class FrameThread {
 public:
  static FrameThread& instance();

  // Runs `task` after those started before it; it must live until it has run.
  void start(QRunnable* task);

  // How long the thread waits for the next frame before going back to the pool: longer than the
  // gap between calm frames, short enough not to hold up the application's exit.
  static constexpr std::chrono::milliseconds kLinger{150};
  // Tests choose the wait, so which thread draws a frame never depends on the machine's speed; a
  // thread waiting already counts it from when its wait began. Returns the wait it replaces.
  std::chrono::milliseconds setLinger(std::chrono::milliseconds linger);
  // Whether a thread is held for frames, false once it went back to the pool.
  bool holdsThread();

 private:
  FrameThread();

  class Worker : public QRunnable {
   public:
    explicit Worker(FrameThread& owner) : _owner(owner) { setAutoDelete(false); }
    void run() override;

   private:
    FrameThread& _owner;
  };

  std::mutex _mutex;
  std::condition_variable _started;
  std::deque<QRunnable*> _tasks;
  bool _working = false;
  std::chrono::milliseconds _linger = kLinger;
  Worker _worker{*this};
};
