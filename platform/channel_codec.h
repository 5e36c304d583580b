#pragma once
#include "platform/channel_value.h"

#include <QByteArray>

#include <optional>

// The binary form of channel values, calls and replies. Each side encodes into fresh bytes and
// decodes into fresh values, so nothing is shared across the boundary. Decoding never trusts the
// bytes: anything malformed, truncated or followed by extra bytes gives no value.
namespace ChannelCodec {
QByteArray encodeValue(const ChannelValue& value);
std::optional<ChannelValue> decodeValue(const QByteArray& bytes);

QByteArray encodeCall(const MethodCall& call);
std::optional<MethodCall> decodeCall(const QByteArray& bytes);

// Not implemented is the empty message, so a peer without a handler answers it without the codec.
QByteArray encodeReply(const ChannelReply& reply);
// Bytes that are no reply give an error reply with code "malformed_reply".
ChannelReply decodeReply(const QByteArray& bytes);
}  // namespace ChannelCodec
