/*
 * Turns a call's method name into one HostWindowActions call and its outcome into a reply.
 */
#include "host/window_channel_handler.h"

#include "host/window_call_arguments.h"

ChannelReply handleWindowChannelCall(const MethodCall& call, HostWindowActions& window) {
  namespace Args = WindowCallArguments;
  // Tested before the name, so without a native window even an unknown method gets success(false),
  // not notImplemented.
  if (!window.hasNativeWindow()) return ChannelReply::success(false);
  const QString& method = call.method;
  const ChannelValue& arguments = call.arguments;
  if (method == QStringLiteral("setFloatingMode")) {
    // A call without a mode returns to the normal window, where HostWindow ignores width and
    // height; 360 × 540 matters only for floating.
    window.applyWindowMode(Args::text(arguments, QStringLiteral("mode"), QStringLiteral("normal")),
                           Args::int32(arguments, QStringLiteral("width"), 360),
                           Args::int32(arguments, QStringLiteral("height"), 540));
  } else if (method == QStringLiteral("startDrag")) {
    window.startDrag();
  } else if (method == QStringLiteral("setAlwaysOnTop")) {
    window.setAlwaysOnTop(Args::boolean(arguments, QStringLiteral("enabled"), false));
  } else if (method == QStringLiteral("minimizeWindow")) {
    window.minimizeWindow();
  } else if (method == QStringLiteral("focusWindow")) {
    window.focusWindow();
  } else if (method == QStringLiteral("showTeamChatNotification")) {
    // A missing groupId becomes 1, which is above 0, so HostWindow still reports a click on that
    // notice.
    window.showTeamChatTrayNotification(Args::int32(arguments, QStringLiteral("groupId"), 1),
                                        Args::text(arguments, QStringLiteral("title"), QStringLiteral("IXA Teams")),
                                        Args::text(arguments, QStringLiteral("body"), QStringLiteral("Nuevo mensaje del equipo")));
  } else {
    return ChannelReply::notImplemented();
  }
  // Says that the name was served; the actions return nothing, so their effect is not known here.
  return ChannelReply::success(true);
}
