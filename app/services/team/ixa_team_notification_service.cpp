#include "services/team/ixa_team_notification_service.h"

IxaTeamNotificationService& IxaTeamNotificationService::instance() {
  static IxaTeamNotificationService* service = new IxaTeamNotificationService();
  return *service;
}

QCoro::Task<void> IxaTeamNotificationService::start() { co_return; }

void IxaTeamNotificationService::setBanner(IxaTeamIncomingAlert alert) {
  _banner = std::move(alert);
  emit changed();
}

void IxaTeamNotificationService::dismissBanner() {
  if (!_banner) return;
  _banner.reset();
  emit changed();
}

void IxaTeamNotificationService::resetForTests() {
  onOpenChannelRequested = nullptr;
  _banner.reset();
  _totalUnreadCount = 0;
}
