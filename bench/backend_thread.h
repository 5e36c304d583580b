#pragma once
// Runs the fake back end on a thread of its own while a case is measured: writing a large reply
// is the server's work, not the window's. Until a back end is taken, changes run where they are.
#include "support/fake_backend.h"

#include <QCoreApplication>
#include <QThread>

class BackendThread {
 public:
  BackendThread() = default;
  BackendThread(const BackendThread&) = delete;
  BackendThread& operator=(const BackendThread&) = delete;
  ~BackendThread() { giveBack(); }

  void take(FakeBackend& backend) {
    _thread.start();
    backend.moveToThread(&_thread);
    _backend = &backend;
  }

  // Changes the back end (its replies, say) on its own thread, between two of its requests.
  template <typename Change>
  void change(Change change) {
    if (_backend) {
      QMetaObject::invokeMethod(_backend, std::move(change), Qt::BlockingQueuedConnection);
    } else {
      change();
    }
  }

  // The back end returns to the UI thread, where its owner deletes it.
  void giveBack() {
    if (!_backend) return;
    FakeBackend* backend = std::exchange(_backend, nullptr);
    QMetaObject::invokeMethod(
        backend, [backend] { backend->moveToThread(QCoreApplication::instance()->thread()); },
        Qt::BlockingQueuedConnection);
    _thread.quit();
    _thread.wait();
  }

 private:
  QThread _thread;
  FakeBackend* _backend = nullptr;
};
