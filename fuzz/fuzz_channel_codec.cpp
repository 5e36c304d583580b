// The window channel's decoder over any bytes: a value that decodes survives its own round trip.
#include "fuzz_input.h"
#include "platform/channel_codec.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = fuzzBytes(data, size);
  if (const auto value = ChannelCodec::decodeValue(bytes)) {
    const QByteArray encoded = ChannelCodec::encodeValue(*value);
    const auto again = ChannelCodec::decodeValue(encoded);
    if (!again || ChannelCodec::encodeValue(*again) != encoded) std::abort();
  }
  if (const auto call = ChannelCodec::decodeCall(bytes)) ChannelCodec::encodeCall(*call);
  ChannelCodec::encodeReply(ChannelCodec::decodeReply(bytes));
  return 0;
}
