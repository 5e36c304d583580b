#pragma once
// Team message notifications: polls the team summary of the current establishment, counts news
// per group, shows the in-app banner and asks the host for the chat sound and a tray balloon.
// The last seen message ids are kept per establishment, so a restart announces only what came
// in between, and a first poll without stored marks only records the present state.
#include "core/json.h"
#include "models/mascot_records.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>

class IxaTeamNotificationService : public QObject {
  Q_OBJECT

 public:
  static IxaTeamNotificationService& instance();

  static QString notificationsEnabledKey() { return QStringLiteral("ixa_team_chat_notifications_enabled"); }
  static QString seenKeyPrefix() { return QStringLiteral("ixa_team_seen_est_"); }
  static constexpr int kForegroundPollMs = 5000;
  static constexpr int kBackgroundPollMs = 12000;
  static constexpr int kBannerMs = 8000;
  // Most groups whose last seen message is kept: a sane company has far fewer.
  static constexpr int kMaxSeenGroups = 500;

  // One-time set-up on the first call; every call restarts the poll loop.
  QCoro::Task<void> start();
  // One poll; dropped (not queued) while another runs or while the session may not reach the server.
  QCoro::Task<void> pollNow();
  // Resumed (active) against every other state: picks the poll period.
  void didChangeAppLifecycleState(Qt::ApplicationState state);

  // The group whose chat is on screen (nullopt: none); clears its count and its banner.
  void setOpenChannel(std::optional<qint64> groupId);
  std::optional<qint64> openGroupId() const { return _openGroupId; }
  void clearUnreadForGroup(qint64 groupId);
  int unreadForGroup(qint64 groupId) const { return _unreadByGroup.value(groupId, 0); }
  int totalUnreadCount() const;

  const std::optional<IxaTeamIncomingAlert>& banner() const { return _banner; }
  // Shows an incoming message as the in-app banner for 8 s.
  void setBanner(IxaTeamIncomingAlert alert);
  void dismissBanner();

  bool notificationsEnabled() const { return _notificationsEnabled; }
  QCoro::Task<void> setNotificationsEnabled(bool enabled);
  QCoro::Task<void> toggleNotificationsEnabled();
  // Nothing to ask on the desktop.
  QCoro::Task<bool> requestOsNotificationPermission();

  // Updates counts, marks and banner from a summary; returns the new alerts in the reply's order.
  // Throws std::runtime_error on an id that is neither a number nor null.
  QList<IxaTeamIncomingAlert> processPollPayload(const Json& reply, bool inForeground, bool floating);

  // Opens the workspace at a group; set by the main screen.
  std::function<void(qint64)> onOpenChannelRequested;
  // The group on screen had news; set by the open workspace.
  std::function<void()> onOpenChannelActivity;

  // Read by tests and the workspace.
  bool isStarted() const { return _isStarted; }
  bool isAppInForeground() const { return _isAppInForeground; }
  bool isPollInFlight() const { return _isPollInFlight; }
  bool isBaselineReady() const { return _isBaselineReady; }
  qint64 establishmentId() const { return _establishmentId; }
  const QMap<qint64, qint64>& seenLastMessageIds() const { return _seenLastMessageIds; }
  // The running poll period in ms, 0 when the loop is stopped.
  int pollPeriodMs() const;
  bool isBannerTimerActive() const { return _bannerTimer.isActive(); }

  void resetForTests();

 signals:
  void changed();

 private:
  IxaTeamNotificationService();

  void _restartPollingLoop();
  bool _canPollServer() const;
  QCoro::Task<void> _deliverAlerts(QList<IxaTeamIncomingAlert> alerts);
  void _persistSeenBaseline();
  void _loadSeenBaselineForCurrentEst();
  void _onProfileChanged();
  void _onTrayNotificationTapped(qint64 groupId);
  void _clearBannerOf(qint64 groupId);
  static qint64 _currentEstablishmentId();

  bool _isStarted = false;
  bool _notificationsEnabled = true;
  bool _isAppInForeground = true;
  bool _isPollInFlight = false;
  std::optional<qint64> _openGroupId;
  qint64 _establishmentId = 0;
  bool _isBaselineReady = false;
  QMap<qint64, qint64> _seenLastMessageIds;
  QMap<qint64, int> _unreadByGroup;
  std::optional<IxaTeamIncomingAlert> _banner;
  QTimer _pollTimer;
  QTimer _bannerTimer;
  // Bumped by every establishment change, so a reply that was on its way is dropped.
  quint64 _establishmentEpoch = 0;
};
