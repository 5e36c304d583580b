#pragma once
// The application's end of the window channel: switches the main window between the framed window
// and the floating mascot overlay, asks the host to drag, focus and notify, and answers the host's
// two calls. The mode is the application's own mirror; it never asks the host for its state.
#include "platform/binary_messenger.h"
#include "platform/channel_value.h"
#include "platform/window_channel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

enum class DesktopWindowMode { normal, floatingMascot };

class DesktopWindowService : public QObject {
  Q_OBJECT

 public:
  // Installs the handler of the host's calls on the messenger's window channel.
  explicit DesktopWindowService(BinaryMessenger& messenger);
  ~DesktopWindowService() override;

  // Made on first use over the messenger given to attach(); without one it talks to nobody and
  // every call is logged as failed.
  static DesktopWindowService& instance();
  // At start, before the host can call: makes the instance over the engine's messenger.
  static void attach(BinaryMessenger& messenger);
  // Tests put a service over a local messenger in place; nullptr restores the real one.
  static void setInstance(std::shared_ptr<DesktopWindowService> service);

  DesktopWindowMode mode() const { return _mode; }

  // Sets the mode and notifies, then asks the host to resize; completes when the host replied.
  QCoro::Task<void> setMode(DesktopWindowMode mode);
  QCoro::Task<void> enterFloatingCard();
  QCoro::Task<void> exitFloatingMode();
  QCoro::Task<void> startNativeDrag();
  QCoro::Task<void> focusWindow();
  QCoro::Task<void> showWindowsChatNotification(QString title, QString body, int groupId);

  // Answers a call from the host.
  void _handleNativeCall(const MethodCall& call, WindowChannel::ReplyHandler reply);

  // Called with the group id when the user clicks a tray notification; set by the team notices.
  std::function<void(int groupId)> onTeamNotificationTap;

  // How long a call waits for the host's reply before it is logged as failed.
  void setReplyDeadline(std::chrono::milliseconds deadline) { _replyDeadline = deadline; }

 signals:
  // The mode was set (also to the mode it already had).
  void changed();

 private:
  QCoro::Task<void> _handleNativeCallAsync(MethodCall call, WindowChannel::ReplyHandler reply);
  // Sends a call and waits for the reply; logs "<operation> error: ..." on failure.
  QCoro::Task<void> _invoke(QString method, ChannelValue arguments, QString operation);

  std::unique_ptr<WindowChannel> _channel;
  DesktopWindowMode _mode = DesktopWindowMode::normal;
  std::chrono::milliseconds _replyDeadline{10000};
};
