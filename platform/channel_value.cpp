/*
 * Looks up map entries and builds replies, filling only the fields that belong to the reply's
 * kind.
 */
#include "platform/channel_value.h"

const ChannelValue* ChannelValue::find(const QString& key) const {
  const Map* map = get<Map>();
  if (!map)
    return nullptr;
  auto it = map->find(key);
  // The pointer refers into this value's own map, so it must not outlive the value or the entry.
  return it == map->end() ? nullptr : &it->second;
}

ChannelReply ChannelReply::success(ChannelValue value) {
  ChannelReply reply;
  reply.kind = Kind::Success;
  reply.value = std::move(value);
  return reply;
}

ChannelReply ChannelReply::error(QString code, QString message, ChannelValue details) {
  ChannelReply reply;
  reply.kind = Kind::Error;
  reply.errorCode = std::move(code);
  reply.errorMessage = std::move(message);
  reply.errorDetails = std::move(details);
  return reply;
}
