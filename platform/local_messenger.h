#pragma once
#include "platform/binary_messenger.h"

#include <QObject>

#include <memory>

// The two connected ends of the messenger inside one process: what one end sends reaches the
// handler installed on the other. Every message and reply is a deep copy delivered on a later turn
// of the UI thread's event loop; whatever is still queued when the pair is destroyed is dropped.
class LocalMessenger {
 public:
  LocalMessenger();
  ~LocalMessenger();
  LocalMessenger(const LocalMessenger&) = delete;
  LocalMessenger& operator=(const LocalMessenger&) = delete;

  BinaryMessenger& hostEnd();
  BinaryMessenger& appEnd();

 private:
  class End;
  QObject _deliveries;  // context of every queued delivery, so destruction cancels them
  std::unique_ptr<End> _host;
  std::unique_ptr<End> _app;
};
