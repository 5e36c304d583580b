/*
 * Sends and receives method calls on one named channel of the messenger, with ChannelCodec turning
 * calls and replies into bytes both ways.
 */
#include "platform/window_channel.h"

#include "platform/channel_codec.h"

WindowChannel::WindowChannel(BinaryMessenger& messenger, QString name) : _messenger(messenger), _name(std::move(name)) {}

// Removes the handler; the messenger must still exist at this point.
WindowChannel::~WindowChannel() { _messenger.setMessageHandler(_name, {}); }

void WindowChannel::invokeMethod(const QString& method, const ChannelValue& arguments, ReplyHandler onReply) {
  // Stays empty when the caller wants no answer.
  BinaryMessenger::Reply reply;
  if (onReply)
    reply = [onReply = std::move(onReply)](const QByteArray& bytes) { onReply(ChannelCodec::decodeReply(bytes)); };
  _messenger.send(_name, ChannelCodec::encodeCall({method, arguments}), std::move(reply));
}

void WindowChannel::setMethodCallHandler(CallHandler handler) {
  if (!handler) {
    _messenger.setMessageHandler(_name, {});
    return;
  }
  _messenger.setMessageHandler(_name, [handler = std::move(handler)](const QByteArray& message, BinaryMessenger::Reply reply) {
    auto call = ChannelCodec::decodeCall(message);
    // An undecodable message is still answered, so its sender gets an error and the handler is not
    // run.
    if (!call) {
      reply(ChannelCodec::encodeReply(
          ChannelReply::error(QStringLiteral("malformed_call"), QStringLiteral("The call could not be decoded."))));
      return;
    }
    // A handler may keep the answer for later and call it from several places; the first wins.
    auto answered = std::make_shared<bool>(false);
    handler(*call, [reply = std::move(reply), answered](const ChannelReply& answer) {
      // The flag is shared by all copies of this callback and set before replying, so later
      // answers through any copy are dropped.
      if (std::exchange(*answered, true))
        return;
      reply(ChannelCodec::encodeReply(answer));
    });
  });
}
