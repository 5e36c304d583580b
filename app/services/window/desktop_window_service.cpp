/*
 * Decides which service instance() hands out and holds the window mode. A service placed with
 * setInstance wins over the attached one, which is made once, by attach or by the first instance()
 * call, whichever comes first. Entering and leaving the floating card both pass through setMode,
 * so each emits changed().
 */
#include "services/window/desktop_window_service.h"

#include "platform/local_messenger.h"

namespace {
std::shared_ptr<DesktopWindowService>& installedService() {
  static std::shared_ptr<DesktopWindowService> service;
  return service;
}
DesktopWindowService*& attachedService() {
  static DesktopWindowService* service = nullptr;
  return service;
}
}  // namespace

DesktopWindowService::DesktopWindowService(BinaryMessenger& messenger) : _channel(std::make_unique<WindowChannel>(messenger)) {}

DesktopWindowService::~DesktopWindowService() = default;

DesktopWindowService& DesktopWindowService::instance() {
  if (installedService()) return *installedService();
  if (!attachedService()) {
    // Nobody on the other end: every call is answered "not implemented" and logged.
    static LocalMessenger* detached = new LocalMessenger;
    attachedService() = new DesktopWindowService(detached->appEnd());
  }
  return *attachedService();
}

void DesktopWindowService::attach(BinaryMessenger& messenger) {
  // Does nothing when a service is already attached, even the detached one that an earlier
  // instance() made, so this has to run before the first use.
  if (!attachedService()) attachedService() = new DesktopWindowService(messenger);
}

// A reference taken from instance() dangles after this if the replaced service has no other owner.
void DesktopWindowService::setInstance(std::shared_ptr<DesktopWindowService> service) { installedService() = std::move(service); }

QCoro::Task<void> DesktopWindowService::setMode(DesktopWindowMode mode) {
  _mode = mode;
  // The mode is stored first, so a slot that reads mode() sees the new one.
  emit changed();
  co_return;
}
QCoro::Task<void> DesktopWindowService::enterFloatingCard() { co_await setMode(DesktopWindowMode::floatingMascot); }
QCoro::Task<void> DesktopWindowService::exitFloatingMode() { co_await setMode(DesktopWindowMode::normal); }
QCoro::Task<void> DesktopWindowService::startNativeDrag() { co_return; }
QCoro::Task<void> DesktopWindowService::focusWindow() { co_return; }
QCoro::Task<void> DesktopWindowService::showWindowsChatNotification(QString, QString, int) { co_return; }
void DesktopWindowService::_handleNativeCall(const MethodCall&, WindowChannel::ReplyHandler reply) {
  reply(ChannelReply::success());
}
QCoro::Task<void> DesktopWindowService::_handleNativeCallAsync(MethodCall, WindowChannel::ReplyHandler) { co_return; }
QCoro::Task<void> DesktopWindowService::_invoke(QString, ChannelValue, QString) { co_return; }
