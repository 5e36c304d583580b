/*
 * Polls a team chat summary on a timer and turns messages newer than the stored marks into unread
 * counts, a banner, a sound and a desktop notification. start() wires the events and starts the
 * loop, pollNow() fetches, processPollPayload() compares the reply with the marks, and
 * _deliverAlerts() announces the last alert. The marks are saved per establishment. A change of
 * establishment clears them and raises an epoch, by which a reply still on its way is recognised
 * as stale and dropped.
 */
#include "services/team/ixa_team_notification_service.h"

#include "core/debug_log.h"
#include "core/preferences_store.h"
#include "services/assistant/ixa_agent_service.h"
#include "services/session/profile_service.h"
#include "services/speech/audio_service.h"
#include "services/window/desktop_window_service.h"

#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// A number of a poll reply: integers as they are, reals truncated, absent or null 0; anything
// else is a broken reply.
qint64 replyNumber(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return 0;
  if (it->is_number_integer()) return it->get<qint64>();
  if (it->is_number_float()) {
    const double value = it->get<double>();
    // 9e18 lies just below the largest qint64, about 9.22e18, so the cast below cannot overflow. A
    // value such as 3.7 becomes 3. The exception ends in the catch of pollNow(), which gives up
    // that reply.
    if (!std::isfinite(value) || std::abs(value) > 9e18) throw JsonShapeError(std::string(key) + " out of range");
    return static_cast<qint64>(value);
  }
  throw JsonShapeError(std::string(key) + " is not a number");
}

// What a notice says. The server's notice text is the message's start cut at its own length: inside
// a word, a family or a flag, with no "…", and its last character may be half of one. When the
// message it was cut from came along, the message is what is shown, and each view cuts it where its
// own lines end and says that it goes on.
QString noticeBody(const Json& meta) {
  const QString body = JsonValues::text(meta, {"last_notif_body", "last_message"}, QStringLiteral("Nuevo mensaje"));
  const QString message = JsonValues::text(meta, {"last_message"});
  // The notice's last character is left out of the comparison: "Buenos d" against "Buenos días"
  // compares "Buenos " and shows the message. An empty body has nothing to chop and is ruled out
  // first; equal lengths keep the body.
  const bool cutFromMessage = !body.isEmpty() && message.size() > body.size() && message.startsWith(QStringView(body).chopped(1));
  return cutFromMessage ? message : body;
}

}  // namespace

IxaTeamNotificationService& IxaTeamNotificationService::instance() {
  // Never deleted, so its timers and connections are not torn down during static destruction at
  // exit.
  static IxaTeamNotificationService* service = new IxaTeamNotificationService();
  return *service;
}

IxaTeamNotificationService::IxaTeamNotificationService() {
  _bannerTimer.setSingleShot(true);
  connect(&_pollTimer, &QTimer::timeout, this, [this] { pollNow(); });
  connect(&_bannerTimer, &QTimer::timeout, this, [this] {
    _banner.reset();
    emit changed();
  });
}

// A second call skips the wiring and the loading of marks, but restarts the loop, which polls at
// once.
QCoro::Task<void> IxaTeamNotificationService::start() {
  if (!_isStarted) {
    _isStarted = true;
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      connect(app, &QGuiApplication::applicationStateChanged, this,
              &IxaTeamNotificationService::didChangeAppLifecycleState);
    }
    if (const auto stored = PreferencesStore::instance().getBool(notificationsEnabledKey())) {
      _notificationsEnabled = *stored;
    }
    DesktopWindowService::instance().onTeamNotificationTap = [this](int groupId) { _onTrayNotificationTapped(groupId); };
    connect(&ProfileService::instance(), &ProfileService::changed, this, &IxaTeamNotificationService::_onProfileChanged);
    // Must come before the first poll: with stored marks, messages that arrived while the
    // application was closed count as news; without them the first reply only sets the marks.
    _loadSeenBaselineForCurrentEst();
  }
  _restartPollingLoop();
  co_return;
}

bool IxaTeamNotificationService::_canPollServer() const {
  return ProfileService::instance().mayReachServer(ProfileService::ServerUse::Team);
}

// The timer first fires after a full period, so one poll is started right away. When the server
// may not be reached the timer stays stopped.
void IxaTeamNotificationService::_restartPollingLoop() {
  _pollTimer.stop();
  if (!_canPollServer()) return;
  _pollTimer.start(_isAppInForeground ? kForegroundPollMs : kBackgroundPollMs);
  pollNow();
}

int IxaTeamNotificationService::pollPeriodMs() const { return _pollTimer.isActive() ? _pollTimer.interval() : 0; }

QCoro::Task<void> IxaTeamNotificationService::pollNow() {
  if (_isPollInFlight || !_canPollServer()) co_return;
  // Set before the first suspension, so a timer tick during the wait returns at once. It stays set
  // through delivery too.
  _isPollInFlight = true;
  // Taken before the wait, during which _onProfileChanged() may raise the member.
  const quint64 epoch = _establishmentEpoch;
  bool dropped = false;
  try {
    const Json reply = co_await IxaAgentService::instance().pollTeamSummary();
    // The user changed establishment while this poll was out: its groups are another branch's.
    if (epoch != _establishmentEpoch) {
      dropped = true;
    } else if (JsonValues::isTrue(reply, "ok") || JsonValues::text(reply, {"status"}) == QStringLiteral("ok")) {
      const bool floating = DesktopWindowService::instance().mode() != DesktopWindowMode::normal;
      const QList<IxaTeamIncomingAlert> alerts = processPollPayload(reply, _isAppInForeground, floating);
      if (!alerts.isEmpty()) {
        // Saved before delivery suspends: during that wait a profile change could replace the
        // marks and the establishment id.
        _persistSeenBaseline();
        co_await _deliverAlerts(alerts);
      } else if (_isBaselineReady) {
        // A reply without alerts can still move marks, as on the first look or after the user's
        // own message.
        _persistSeenBaseline();
      }
    }
  } catch (const std::exception& error) {
    DebugLog::line(QStringLiteral("[IxaTeamNotificationService] pollNow warning: ") + QString::fromUtf8(error.what()));
  }
  // Reached after an exception as well; left set, the flag would block every later poll.
  _isPollInFlight = false;
  // The new establishment's first poll was refused while the stale one ran; run it now.
  if (dropped) pollNow();
}

// Builds the new marks and counts in local maps and stores them at the end, so a reply that throws
// halfway leaves the stored ones as they were.
QList<IxaTeamIncomingAlert> IxaTeamNotificationService::processPollPayload(const Json& reply, bool inForeground,
                                                                          bool floating) {
  QList<IxaTeamIncomingAlert> alerts;
  const Json* groups = JsonValues::arrayAt(reply, "groups_meta");
  // An absent or empty list changes nothing; the marks are not swept away as they are for a single
  // group missing from a filled list.
  if (!groups || groups->empty()) return alerts;
  const qint64 me = replyNumber(reply, "current_user_id");
  // The value is not used; the call is here for its check, which rejects a reply whose id is not a
  // number.
  replyNumber(reply, "establishment_id");

  const bool firstLook = !_isBaselineReady && _seenLastMessageIds.isEmpty();
  _isBaselineReady = true;
  // Marks and counts are kept only for the groups this poll names: one the server no longer
  // names means nothing any more, and keeping it would grow the list with every id ever named.
  QMap<qint64, qint64> marks;
  QMap<qint64, int> unread;
  bool openGroupHadNews = false;
  for (const Json& meta : *groups) {
    // Groups past the cap lose their mark and count, as if the reply had not named them.
    if (marks.size() >= kMaxSeenGroups) break;
    if (!meta.is_object()) continue;
    const qint64 id = replyNumber(meta, "id");
    // An absent or null id reads as 0 and is skipped; of a repeated id the first entry counts.
    if (id < 1 || marks.contains(id)) continue;
    const qint64 last = replyNumber(meta, "last_msg_id");
    const auto seen = _seenLastMessageIds.constFind(id);
    // A group without a mark takes its current last message as the mark and raises no alert, so a
    // newly joined group does not announce its old messages.
    if (firstLook || seen == _seenLastMessageIds.cend()) {
      marks.insert(id, last);
      continue;
    }
    // A mark never goes back: with 120 seen and 118 in the reply it stays 120, so 119 and 120 are
    // not announced again.
    marks.insert(id, std::max(*seen, last));
    if (const int count = _unreadByGroup.value(id, 0)) unread.insert(id, count);
    if (*seen >= last) continue;
    // The mark moves first, so news skipped below is never announced later.
    const QString senderType = JsonValues::text(meta, {"last_sender_type"}, QStringLiteral("user"));
    // The test on me matters because a missing user id and a missing last_user_id both read as 0
    // and would otherwise match.
    if (senderType == QStringLiteral("user") && me >= 1 && replyNumber(meta, "last_user_id") == me) continue;
    // The open group gets a sound and a refresh instead of a count and a banner, but only while
    // the window is in front and in its normal mode.
    if (inForeground && !floating && _openGroupId == id) {
      if (_notificationsEnabled) AudioService::instance().playChatIncoming(senderType == QStringLiteral("ixa"));
      openGroupHadNews = true;
      continue;
    }
    // One per poll with news, not per message: going from mark 40 to 43 adds 1.
    unread[id] += 1;
    alerts.append(IxaTeamIncomingAlert{
        .groupId = id,
        .groupName = JsonValues::text(meta, {"name"}, QStringLiteral("IXA Teams")),
        .iconEmoji = JsonValues::text(meta, {"icon_emoji"}, QStringLiteral("💬")),
        .lastSender = JsonValues::text(meta, {"last_sender"}, QStringLiteral("Equipo")),
        .lastSenderType = senderType,
        .body = noticeBody(meta),
    });
  }
  // With alerts, setBanner() emits changed() anyway; this covers counts that went away without
  // one, as when a group left the reply.
  const bool countsDropped = alerts.isEmpty() && unread != _unreadByGroup;
  // The members are replaced before any signal or callback, so a listener reads the new counts.
  _seenLastMessageIds = std::move(marks);
  _unreadByGroup = std::move(unread);
  if (countsDropped) emit changed();
  if (openGroupHadNews && onOpenChannelActivity) onOpenChannelActivity();
  if (!alerts.isEmpty()) setBanner(alerts.last());
  return alerts;
}

// However many groups have news, one sound and one notification go out, for the same alert the
// banner shows. The list is taken by value so that it lives in the coroutine across its waits.
QCoro::Task<void> IxaTeamNotificationService::_deliverAlerts(QList<IxaTeamIncomingAlert> alerts) {
  if (!_notificationsEnabled || alerts.isEmpty()) co_return;
  const IxaTeamIncomingAlert alert = alerts.last();
  co_await AudioService::instance().playChatIncoming(alert.isFromIxa());
  const QString title = alert.iconEmoji + QLatin1Char(' ') + alert.groupName + QStringLiteral(" · ") + alert.lastSender;
  co_await DesktopWindowService::instance().showWindowsChatNotification(title, alert.body, int(alert.groupId));
}

void IxaTeamNotificationService::_persistSeenBaseline() {
  if (_establishmentId <= 0) return;
  Json marks = Json::object();
  for (auto it = _seenLastMessageIds.cbegin(); it != _seenLastMessageIds.cend(); ++it) {
    // JSON keys are text, so group 12 seen up to message 340 is saved as {"12": 340} and its key
    // parsed back on loading.
    marks[QString::number(it.key()).toStdString()] = it.value();
  }
  PreferencesStore::instance().setString(seenKeyPrefix() + QString::number(_establishmentId),
                                         QString::fromUtf8(JsonValues::dumpUtf8(marks)));
}

qint64 IxaTeamNotificationService::_currentEstablishmentId() {
  const UserProfile& profile = ProfileService::instance().profile();
  return profile.company.idForEstablishment(profile.currentEstablishment);
}

// An early return leaves the marks in memory untouched, which is why _onProfileChanged() clears
// them before calling this.
void IxaTeamNotificationService::_loadSeenBaselineForCurrentEst() {
  _establishmentId = _currentEstablishmentId();
  if (_establishmentId <= 0) return;
  const auto text = PreferencesStore::instance().getString(seenKeyPrefix() + QString::number(_establishmentId));
  if (!text || text->isEmpty()) return;
  const auto stored = JsonValues::parseObject(*text);
  if (!stored) return;
  _seenLastMessageIds.clear();
  for (auto it = stored->begin(); it != stored->end(); ++it) {
    const qint64 groupId = JsonValues::parseInteger(QString::fromStdString(it.key())).value_or(0);
    const qint64 mark = it->is_number() ? JsonValues::truncatedInteger(*it).value_or(0)
                                        : JsonValues::parseInteger(JsonValues::textForm(*it)).value_or(0);
    // An entry without a positive id and mark is skipped, and the others still load.
    if (groupId > 0 && mark > 0) _seenLastMessageIds[groupId] = mark;
  }
  if (!_seenLastMessageIds.isEmpty()) _isBaselineReady = true;
}

// The state is reset only for another establishment, but the loop restarts on every profile
// change, since the right to reach the server may have changed with it.
void IxaTeamNotificationService::_onProfileChanged() {
  if (_currentEstablishmentId() != _establishmentId) {
    ++_establishmentEpoch;
    _seenLastMessageIds.clear();
    _unreadByGroup.clear();
    _isBaselineReady = false;
    _banner.reset();
    _bannerTimer.stop();
    emit changed();
    _loadSeenBaselineForCurrentEst();
    pollNow();
  }
  _restartPollingLoop();
}

void IxaTeamNotificationService::didChangeAppLifecycleState(Qt::ApplicationState state) {
  const bool wasForeground = _isAppInForeground;
  // Any state but active counts as background, and the restart below then picks the matching
  // period.
  _isAppInForeground = state == Qt::ApplicationActive;
  if (_isAppInForeground && !wasForeground) {
    // News of the open group is counted while the application is in the background, so coming back
    // to it clears that count.
    if (_openGroupId && *_openGroupId > 0) clearUnreadForGroup(*_openGroupId);
    pollNow();
  }
  _restartPollingLoop();
}

void IxaTeamNotificationService::_onTrayNotificationTapped(qint64 groupId) {
  clearUnreadForGroup(groupId);
  if (onOpenChannelRequested) onOpenChannelRequested(groupId);
}

// Emits nothing; the signal is left to the callers, which change the count as well.
void IxaTeamNotificationService::_clearBannerOf(qint64 groupId) {
  if (!_banner || _banner->groupId != groupId) return;
  _banner.reset();
  _bannerTimer.stop();
}

void IxaTeamNotificationService::clearUnreadForGroup(qint64 groupId) {
  const bool bannerIsOfGroup = _banner && _banner->groupId == groupId;
  // Without a count or a banner there is nothing to clear, and repeated calls send no needless
  // signal.
  if (unreadForGroup(groupId) < 1 && !bannerIsOfGroup) return;
  _unreadByGroup[groupId] = 0;
  _clearBannerOf(groupId);
  emit changed();
}

void IxaTeamNotificationService::setOpenChannel(std::optional<qint64> groupId) {
  _openGroupId = groupId;
  // With no channel open, later news of every group is counted and announced.
  if (!groupId || *groupId <= 0) return;
  const int before = unreadForGroup(*groupId);
  _unreadByGroup[*groupId] = 0;
  _clearBannerOf(*groupId);
  if (before > 0) emit changed();
}

int IxaTeamNotificationService::totalUnreadCount() const {
  int total = 0;
  for (const int count : _unreadByGroup) total += std::max(count, 0);
  return total;
}

void IxaTeamNotificationService::setBanner(IxaTeamIncomingAlert alert) {
  _banner = std::move(alert);
  // Starting a running timer restarts it, so a banner that replaces another still gets its full
  // time.
  _bannerTimer.start(kBannerMs);
  emit changed();
}

void IxaTeamNotificationService::dismissBanner() {
  if (!_banner) return;
  _banner.reset();
  _bannerTimer.stop();
  emit changed();
}

// The switch governs sounds and system notifications only; counts and banners go on while it is
// off. The choice is stored before anything is awaited.
QCoro::Task<void> IxaTeamNotificationService::setNotificationsEnabled(bool enabled) {
  _notificationsEnabled = enabled;
  emit changed();
  PreferencesStore::instance().setBool(notificationsEnabledKey(), enabled);
  if (!enabled) co_return;
  co_await requestOsNotificationPermission();
  co_await AudioService::instance().playChatIncoming(true);
}

QCoro::Task<void> IxaTeamNotificationService::toggleNotificationsEnabled() {
  return setNotificationsEnabled(!_notificationsEnabled);
}

QCoro::Task<bool> IxaTeamNotificationService::requestOsNotificationPermission() { co_return true; }

void IxaTeamNotificationService::resetForTests() {
  if (_isStarted) {
    // Undoes the connections made by start(), or the next start() would have each change handled
    // twice. The timers are connected in the constructor and stay so.
    disconnect(&ProfileService::instance(), nullptr, this, nullptr);
    if (QCoreApplication::instance()) disconnect(QCoreApplication::instance(), nullptr, this, nullptr);
  }
  _isStarted = false;
  onOpenChannelRequested = nullptr;
  onOpenChannelActivity = nullptr;
  _notificationsEnabled = true;
  _isAppInForeground = true;
  _isPollInFlight = false;
  _openGroupId.reset();
  _establishmentId = 0;
  _isBaselineReady = false;
  _seenLastMessageIds.clear();
  _unreadByGroup.clear();
  _banner.reset();
  _pollTimer.stop();
  _bannerTimer.stop();
  // Raised rather than zeroed, so a poll still waiting cannot find its old epoch current again.
  ++_establishmentEpoch;
}
