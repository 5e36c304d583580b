#pragma once
#include <QByteArray>
#include <QString>

#include <functional>

// One end of the byte pipe between the host and the application. Messages and replies are copied
// and delivered queued on the UI thread, never inside the sender's call.
class BinaryMessenger {
 public:
  using Reply = std::function<void(const QByteArray& reply)>;
  using Handler = std::function<void(const QByteArray& message, Reply reply)>;

  virtual ~BinaryMessenger() = default;

  // Sends a message to the other end's handler for the channel; `reply` (may be empty) receives its
  // answer, or empty bytes when the other end has no handler for the channel.
  virtual void send(const QString& channel, const QByteArray& message, Reply reply) = 0;
  // Installs the handler for messages arriving on the channel; an empty handler removes it.
  virtual void setMessageHandler(const QString& channel, Handler handler) = 0;
};
