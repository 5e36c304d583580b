#pragma once
// Reading the window channel's arguments: a missing key, an argument that is no map or a value of
// another kind gives the default, so no call fails for its arguments.
#include "platform/channel_value.h"

namespace WindowCallArguments {

QString text(const ChannelValue& arguments, const QString& key, const QString& fallback);
// Only a value carried as a 32-bit integer counts; a 64-bit integer or a real number does not.
int int32(const ChannelValue& arguments, const QString& key, int fallback);
bool boolean(const ChannelValue& arguments, const QString& key, bool fallback);

}  // namespace WindowCallArguments
