#pragma once
#include "platform/binary_messenger.h"
#include "platform/channel_value.h"

#include <functional>
#include <memory>

inline constexpr const char* kWindowChannelName = "com.korvalis.ixa/window";

// A method channel over the messenger: calls go to the other end's handler, replies come back to
// the caller, both queued on the UI thread. The host and the application each hold one, on their
// own end, with the same name.
class WindowChannel {
 public:
  using ReplyHandler = std::function<void(const ChannelReply& reply)>;
  // The handler answers through `reply`, at once or later; only its first answer counts.
  using CallHandler = std::function<void(const MethodCall& call, ReplyHandler reply)>;

  explicit WindowChannel(BinaryMessenger& messenger, QString name = QString::fromUtf8(kWindowChannelName));
  ~WindowChannel();
  WindowChannel(const WindowChannel&) = delete;
  WindowChannel& operator=(const WindowChannel&) = delete;

  const QString& name() const { return _name; }

  // `onReply` may be empty when the caller ignores the answer.
  void invokeMethod(const QString& method, const ChannelValue& arguments = {}, ReplyHandler onReply = {});
  // An empty handler removes it; calls then answer "not implemented".
  void setMethodCallHandler(CallHandler handler);

 private:
  BinaryMessenger& _messenger;
  QString _name;
};
