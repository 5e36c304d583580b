#pragma once
#include "host/host_window_actions.h"
#include "platform/channel_value.h"

// Serves one call of the window channel: names compared exactly, arguments read with their
// defaults, false without a native window, "not implemented" for names the host does not serve.
ChannelReply handleWindowChannelCall(const MethodCall& call, HostWindowActions& window);
