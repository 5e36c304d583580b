#pragma once
// Team message notifications. For now a minimal service: it keeps the open-channel callback, the
// banner and the unread counts, and polls nothing, so it shows nothing until the team area lands.
#include "models/mascot_records.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>
#include <optional>

class IxaTeamNotificationService : public QObject {
  Q_OBJECT

 public:
  static IxaTeamNotificationService& instance();

  // Starts (or restarts) the poll loop; nothing to poll yet.
  QCoro::Task<void> start();

  std::function<void(qint64)> onOpenChannelRequested;

  const std::optional<IxaTeamIncomingAlert>& banner() const { return _banner; }
  // Shows an incoming message as the in-app banner.
  void setBanner(IxaTeamIncomingAlert alert);
  void dismissBanner();
  int totalUnreadCount() const { return _totalUnreadCount; }

  void resetForTests();

 signals:
  void changed();

 private:
  IxaTeamNotificationService() = default;

  std::optional<IxaTeamIncomingAlert> _banner;
  int _totalUnreadCount = 0;
};
