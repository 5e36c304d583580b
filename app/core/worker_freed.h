#pragma once
// A value shared between views, any of which may be the last to let go of it on the window's
// thread: freeing a reply of tens of thousands of records there holds the window for milliseconds,
// so its last holder hands it to a worker.
#include <functional>
#include <memory>

namespace WorkerFreed {

// Runs `free` on a worker, or here once the application's workers are gone.
void hand(std::function<void()> free);

template <typename T>
struct Deleter {
  void operator()(const T* value) const {
    hand([value] { delete value; });
  }
};

template <typename T>
std::shared_ptr<const T> shared(T value) {
  return std::shared_ptr<const T>(new T(std::move(value)), Deleter<T>());
}

}  // namespace WorkerFreed
