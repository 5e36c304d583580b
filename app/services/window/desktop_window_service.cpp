#include "services/window/desktop_window_service.h"

#include "core/debug_log.h"
#include "platform/local_messenger.h"

#include <QCoro/QCoroFuture>
#include <QPromise>
#include <QTimer>

#include <cmath>
#include <limits>
#include <optional>

namespace {
const QString kClass = QStringLiteral("DesktopWindowService");

std::shared_ptr<DesktopWindowService>& installedService() {
  static std::shared_ptr<DesktopWindowService> service;
  return service;
}
DesktopWindowService*& attachedService() {
  static DesktopWindowService* service = nullptr;
  return service;
}
}  // namespace

DesktopWindowService::DesktopWindowService(BinaryMessenger& messenger) : _channel(std::make_unique<WindowChannel>(messenger)) {
  _channel->setMethodCallHandler(
      [this](const MethodCall& call, WindowChannel::ReplyHandler reply) { _handleNativeCall(call, std::move(reply)); });
}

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
  if (!attachedService()) attachedService() = new DesktopWindowService(messenger);
}

void DesktopWindowService::setInstance(std::shared_ptr<DesktopWindowService> service) { installedService() = std::move(service); }

QCoro::Task<void> DesktopWindowService::setMode(DesktopWindowMode mode) {
  // The screen rebuilds into the new layout first; the host resizes the window after.
  _mode = mode;
  emit changed();
  const bool floating = mode == DesktopWindowMode::floatingMascot;
  ChannelValue::Map arguments{
      {QStringLiteral("mode"), floating ? QStringLiteral("mascot") : QStringLiteral("normal")},
      {QStringLiteral("width"), floating ? 300 : 1280},
      {QStringLiteral("height"), floating ? 340 : 800},
  };
  co_await _invoke(QStringLiteral("setFloatingMode"), std::move(arguments), QStringLiteral("setMode"));
}

QCoro::Task<void> DesktopWindowService::enterFloatingCard() { co_await setMode(DesktopWindowMode::floatingMascot); }

QCoro::Task<void> DesktopWindowService::exitFloatingMode() { co_await setMode(DesktopWindowMode::normal); }

QCoro::Task<void> DesktopWindowService::startNativeDrag() {
  co_await _invoke(QStringLiteral("startDrag"), {}, QStringLiteral("startDrag"));
}

QCoro::Task<void> DesktopWindowService::focusWindow() {
  co_await _invoke(QStringLiteral("focusWindow"), {}, QStringLiteral("focusWindow"));
}

QCoro::Task<void> DesktopWindowService::showWindowsChatNotification(QString title, QString body, int groupId) {
  ChannelValue::Map arguments{
      {QStringLiteral("groupId"), groupId},
      {QStringLiteral("title"), std::move(title)},
      {QStringLiteral("body"), std::move(body)},
  };
  co_await _invoke(QStringLiteral("showTeamChatNotification"), std::move(arguments), QStringLiteral("showWindowsChatNotification"));
}

QCoro::Task<void> DesktopWindowService::_invoke(QString method, ChannelValue arguments, QString operation) {
  // Finished by the reply or by the deadline, whichever comes first; a reply that never comes
  // holds nothing past the deadline.
  auto outcome = std::make_shared<QPromise<ChannelReply>>();
  outcome->start();
  const auto settle = [outcome](const ChannelReply& reply) {
    if (outcome->future().isFinished()) return;
    outcome->addResult(reply);
    outcome->finish();
  };
  QTimer::singleShot(_replyDeadline, this, [settle] {
    settle(ChannelReply::error(QStringLiteral("timeout"), QStringLiteral("no reply from the host")));
  });
  _channel->invokeMethod(method, arguments, settle);
  const ChannelReply reply = co_await outcome->future();
  if (reply.kind == ChannelReply::Kind::NotImplemented)
    DebugLog::write(kClass, operation + QStringLiteral(" error"), QStringLiteral("no handler for %1 on the window channel").arg(method));
  else if (reply.kind == ChannelReply::Kind::Error)
    DebugLog::write(kClass, operation + QStringLiteral(" error"),
                    reply.errorMessage.isEmpty() ? reply.errorCode : reply.errorCode + QStringLiteral(": ") + reply.errorMessage);
}

void DesktopWindowService::_handleNativeCall(const MethodCall& call, WindowChannel::ReplyHandler reply) {
  _handleNativeCallAsync(call, std::move(reply));
}

namespace {

// A whole number that fits an int: an integer of either width or, when allowed, a double's whole part.
std::optional<int> wholeNumber(const ChannelValue& value, bool acceptDouble) {
  double number = 0;
  if (const auto* integer = value.get<std::int32_t>()) return *integer;
  if (const auto* integer = value.get<std::int64_t>()) number = double(*integer);
  else if (const auto* real = value.get<double>(); real && acceptDouble) number = std::trunc(*real);
  else return std::nullopt;
  if (!std::isfinite(number) || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
    return std::nullopt;
  return int(number);
}

// The tapped group: a map's "groupId" number, else a bare integer, else 1; nullopt when
// "groupId" holds something that is no number.
std::optional<int> tappedGroupId(const ChannelValue& arguments) {
  const ChannelValue* groupId = arguments.find(QStringLiteral("groupId"));
  const bool emptyText = groupId && groupId->get<QString>() && groupId->get<QString>()->isEmpty();
  if (groupId && !groupId->isNull() && !emptyText) return wholeNumber(*groupId, true);
  return wholeNumber(arguments, false).value_or(1);
}

}  // namespace

QCoro::Task<void> DesktopWindowService::_handleNativeCallAsync(MethodCall call, WindowChannel::ReplyHandler reply) {
  if (call.method == QStringLiteral("onMinimizeToFloating")) {
    co_await enterFloatingCard();
    reply(ChannelReply::success(true));
  } else if (call.method == QStringLiteral("onTeamNotificationTapped")) {
    const std::optional<int> groupId = tappedGroupId(call.arguments);
    if (!groupId) {
      DebugLog::write(kClass, QStringLiteral("onTeamNotificationTapped error"), QStringLiteral("groupId is not a number"));
      reply(ChannelReply::error(QStringLiteral("bad_arguments"), QStringLiteral("groupId is not a number")));
      co_return;
    }
    // The host has already returned to the normal window: mirror it without asking it again.
    _mode = DesktopWindowMode::normal;
    emit changed();
    if (onTeamNotificationTap) onTeamNotificationTap(*groupId);
    reply(ChannelReply::success(true));
  } else {
    reply(ChannelReply::success());
  }
}
