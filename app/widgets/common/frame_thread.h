#pragma once
// Runs every view's frames one after another on a single thread of the shared pool. Spread over the
// pool's threads, each frame found its buffers cold in another core's caches, and every thread kept
// its own copy of them. The thread goes back to the pool when no frame has come for a while, and at
// once when the application object goes (the pool waits for its threads then).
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

  // How long the thread waits for the next frame before going back to the pool: longer than any
  // pause of a figure at rest, since the pool lends the next frame its longest idle thread, which
  // grows a second copy of the buffers; well under the pool's expiry, so the threads that drew
  // before end meanwhile and free theirs.
  static constexpr std::chrono::milliseconds kLinger{5000};
  // Tests choose the wait, so which thread draws a frame never depends on the machine's speed; a
  // thread waiting already counts it from when its wait began. Returns the wait it replaces.
  std::chrono::milliseconds setLinger(std::chrono::milliseconds linger);
  // Whether a thread is held for frames, false once it went back to the pool.
  bool holdsThread();

 private:
  FrameThread();
  // The application object is going: the thread goes back to the pool now.
  static void release();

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
  // Set while the end of the current application object is watched for; that end releases the
  // thread, which then leaves once the frames it was given are drawn.
  bool _watchesExit = false;
  Worker _worker{*this};
};
